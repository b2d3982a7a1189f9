/*
 * Counts monitoring holders and posts a notification when the near state changes while monitoring
 * is on.
 */
#include "platform/device/ProximitySensor.h"

#include "platform/foundation/NSNotificationCenter.h"

ProximitySensor& ProximitySensor::current() {
  static ProximitySensor sensor;
  return sensor;
}

void ProximitySensor::setNear(bool near) {
  if (near == near_) return;
  // Stored even when nobody monitors, so a holder that begins later reads the present state.
  near_ = near;
  if (isMonitoring()) NSNotificationCenter::defaultCenter().postNotificationName(UIDeviceProximityStateDidChangeNotification);
}

bool ProximitySensor::beginMonitoring() {
  if (!supported_) return false;
  ++holders_;
  return true;
}

void ProximitySensor::endMonitoring() {
  // Stops at zero, so an extra end can't cancel out a later begin.
  if (holders_ > 0) --holders_;
}

void ProximitySensor::reset() {
  supported_ = true;
  near_ = false;
  holders_ = 0;
}
