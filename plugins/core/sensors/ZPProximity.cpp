#include "plugins/core/sensors/ZPProximity.h"

#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/device/ProximitySensor.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/runtime/ClassTable.h"

namespace {
constexpr int64_t kNoSensor = -3;

// The platform's proximity state (a boolean) minus one: 0 near, -1 far.
int64_t proximityValue() { return int64_t(ProximitySensor::current().proximityState()) - 1; }
}  // namespace

ZPProximity::~ZPProximity() {
  callBackID_.reset();
  __stop();
}

void ZPProximity::getCurrentProximity(const ZPMethod& command) {
  const std::string id = command.callbackId();
  if (id.empty()) return;  // nobody to answer
  auto& sensor = ProximitySensor::current();
  // Our own hold on monitoring, so that a running stream of this or another page goes on.
  if (!sensor.beginMonitoring()) return toErrorCallback(id, kNoSensor);
  const int64_t value = proximityValue();
  sensor.endMonitoring();
  toSucessCallback(id, value);
}

void ZPProximity::start(const ZPMethod& command) {
  const std::string id = command.callbackId();
  if (id.empty()) return;  // nobody to stream to
  callBackID_ = id;        // also when started: the new callback gets the changes
  __start();
}

void ZPProximity::stop(const ZPMethod&) { __stop(); }

void ZPProximity::__start() {
  if (started_) return;
  if (!ProximitySensor::current().beginMonitoring()) {
    if (callBackID_) toErrorCallback(*callBackID_, kNoSensor);
    callBackID_.reset();
    return;
  }
  NSNotificationCenter::defaultCenter().addObserver(
      this, UIDeviceProximityStateDidChangeNotification, [weak = weakAs<ZPProximity>()](const NSNotification& n) {
        if (auto self = weak.lock()) self->proximityChanged(n);
      });
  started_ = true;
}

void ZPProximity::__stop() {
  if (!started_) return;
  started_ = false;
  callBackID_.reset();
  NSNotificationCenter::defaultCenter().removeObserver(this, UIDeviceProximityStateDidChangeNotification);
  ProximitySensor::current().endMonitoring();
}

void ZPProximity::proximityChanged(const NSNotification&) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!callBackID_) return;
  auto result = QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, proximityValue());
  result.setKeepCallback(true);
  toCallback(*callBackID_, result.toJSONString());
}

// Every object of the app hears of each closing page; only our own page's close stops us.
void ZPProximity::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  auto own = JSFrameContext();
  if (frame && own && frame == own) __stop();
}

void registerZPProximity(ClassTable& table) {
  using P = ZPProximity;
  table.add<ZPProximity>("ZPProximity", "ZPPlugin")
      .method("getCurrentProximity:", &P::getCurrentProximity)
      .method("stop:", &P::stop)
      .method("start:", &P::start);
}
