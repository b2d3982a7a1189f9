#include "plugins/core/sensors/ZPAccelerometer.h"

#include <nlohmann/json.hpp>

#include "platform/device/Accelerometer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/runtime/ClassTable.h"

namespace {
constexpr double kUpdateInterval = 0.04;  // 25 samples a second
constexpr double kGravity = -9.81;        // multiples of gravity to m/s², in the page's sign
}  // namespace

ZPAccelerometer::~ZPAccelerometer() {
  callbackId_.reset();
  if (isRunning_) Accelerometer::current().removeListener(listenerToken_);
}

void ZPAccelerometer::start(const ZPMethod& command) {
  // Slot 0 is the callback id; without one there is nobody to stream to.
  if (!command.arguments.is_array() || command.arguments.empty()) return;
  const std::string id = command.callbackId();
  if (id.empty()) return;
  auto& sensor = Accelerometer::current();
  sensor.setUpdateInterval(kUpdateInterval);
  callbackId_ = id;  // also while running: a second start redirects the stream
  if (isRunning_) return;
  listenerToken_ = sensor.addListener([weak = weakAs<ZPAccelerometer>()](const AccelerometerSample& sample) {
    if (auto self = weak.lock()) self->accelerometer(sample);
  });
  isRunning_ = true;
}

void ZPAccelerometer::stop(const ZPMethod&) {
  // Only our own subscription ends, so another page's stream goes on; the callback id stays.
  if (isRunning_) Accelerometer::current().removeListener(listenerToken_);
  isRunning_ = false;
}

void ZPAccelerometer::accelerometer(const AccelerometerSample& didAccelerate) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!isRunning_) return;
  x_ = didAccelerate.x;
  y_ = didAccelerate.y;
  z_ = didAccelerate.z;
  timestamp_ = Clock::timeIntervalSince1970() * 1000;
  returnAccelInfo();
}

void ZPAccelerometer::returnAccelInfo() {
  if (!callbackId_) return;
  const nlohmann::json info = {
      {"x", x_ * kGravity}, {"y", y_ * kGravity}, {"z", z_ * kGravity}, {"timestamp", timestamp_}};
  toSucessCallback(*callbackId_, info, true);
}

void ZPAccelerometer::onReset() { stop(ZPMethod{}); }

void registerZPAccelerometer(ClassTable& table) {
  using A = ZPAccelerometer;
  table.add<ZPAccelerometer>("ZPAccelerometer", "ZPPlugin")
      .method("start:", &A::start)
      .method("stop:", &A::stop);
}
