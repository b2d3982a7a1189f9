/*
 * Runs a single position request as an object that owns itself until it has answered. start()
 * wires up the provider, the delegate and the timer; a position, an error or the timeout then
 * leads to finish(), which undoes all of that and calls the block.
 */
#include "plugins/location/ZPLocationHelper.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/NSTimer.h"
#include "platform/location/CLLocation.h"
#include "platform/location/CLLocationManager.h"
#include "plugins/location/ZPLocationServer.h"
#include "plugins/location/ZPLocationServerManager.h"

void ZPLocationHelper::getLocationTestAuthentication(bool flag, ZPLocationHelperResultBlock withReslutBlock) {
  const int64_t status = CLLocationManager::authorizationStatus();
  if (flag && status != kCLAuthorizationStatusAuthorizedAlways && status != kCLAuthorizationStatusAuthorizedWhenInUse) {
    if (withReslutBlock) withReslutBlock(nullptr, std::nullopt);
    return;
  }
  std::make_shared<ZPLocationHelper>()->start(std::move(withReslutBlock));
}

void ZPLocationHelper::start(ZPLocationHelperResultBlock block) {
  VEXO_DCHECK_MAIN_THREAD();
  // A deliberate reference to itself: the caller keeps no pointer, and the timer and delegate hold
  // only weak ones. finish() breaks the cycle.
  keepAlive_ = selfAs<ZPLocationHelper>();
  block_ = std::move(block);
  provider_ = ZPLocationServerManager::getLocationServer();
  if (!provider_) return finish(nullptr, std::nullopt);
  coorType_ = provider_->getDefalutCoorType();
  provider_->setDelegate(weakAs<ZPLocationHelper>());
  timer_ = NSTimer::scheduledTimerWithTimeInterval(kTimeout, false, [weak = weakAs<ZPLocationHelper>()](NSTimer&) {
    if (auto self = weak.lock()) self->finish(nullptr, std::nullopt);
  });
  // Comes last because a provider may report a failure inside this call; finish() must then find
  // the timer and delegate already in place to clear them.
  provider_->startLocation(true);
}

std::optional<Done> ZPLocationHelper::locationServer(ZPLocationServer&, const Locations& locations,
                                                     const std::shared_ptr<ZPLocationAddress>&) {
  VEXO_DCHECK_MAIN_THREAD();
  if (locations.empty() || !locations.front()) {
    finish(nullptr, std::nullopt);
    return done;
  }
  const auto& location = *locations.front();
  // Accuracy is the larger, so the worse, of the two figures: 10 and 15 give 15. The clock's
  // seconds become milliseconds in "ts".
  finish({{"lat", location.coordinate().latitude},
          {"lon", location.coordinate().longitude},
          {"accuracy", std::max(location.verticalAccuracy(), location.horizontalAccuracy())},
          {"type", coorType_},
          {"ts", Clock::timeIntervalSince1970() * 1000}},
         std::nullopt);
  return done;
}

std::optional<Done> ZPLocationHelper::locationServer(ZPLocationServer&, const NSError& error) {
  VEXO_DCHECK_MAIN_THREAD();
  finish(nullptr, error);
  return done;
}

// Every way out ends here once: the block is taken before it runs.
void ZPLocationHelper::finish(const nlohmann::json& result, const std::optional<NSError>& error) {
  auto self = keepAlive_;  // alive until the end of this call
  // Leaves `block_` empty, so a second arrival here finds nothing to call.
  auto block = std::exchange(block_, nullptr);
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (provider_) {
    // Detached before stopping, so that nothing reported during the stop comes back to this
    // object.
    provider_->setDelegate({});
    provider_->stopLocation();
  }
  keepAlive_.reset();
  if (block) block(result, error);
}
