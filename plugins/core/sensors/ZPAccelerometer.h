#pragma once
// The accelerometer feature: streams the phone's acceleration to one page callback, 25
// samples a second, each axis in m/s² with the page's sign, stamped in milliseconds since
// 1970. Each page has its own object and its own subscription to the sensor. Main thread only.
#include <optional>
#include <string>

#include "platform/core/engine/ZPPlugin.h"

class ClassTable;
struct AccelerometerSample;

class ZPAccelerometer : public ZPPlugin {
 public:
  ~ZPAccelerometer() override;

  bool isRunning() const { return isRunning_; }
  void setIsRunning(bool running) { isRunning_ = running; }
  const std::optional<std::string>& callbackId() const { return callbackId_; }
  void setCallbackId(std::optional<std::string> id) { callbackId_ = std::move(id); }

  // ---- actions ----
  void start(const ZPMethod& command);
  void stop(const ZPMethod& command);

  // The sensor's update (the platform's accelerometer:didAccelerate:).
  void accelerometer(const AccelerometerSample& didAccelerate);
  // Sends the last sample to the callback, kept.
  void returnAccelInfo();

  void onReset() override;

 private:
  double x_ = 0, y_ = 0, z_ = 0;  // the last sample, in multiples of gravity
  double timestamp_ = 0;          // milliseconds since 1970
  bool isRunning_ = false;
  std::optional<std::string> callbackId_;
  int listenerToken_ = 0;  // our subscription to the sensor while running
};

void registerZPAccelerometer(ClassTable& table);
