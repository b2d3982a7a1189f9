#pragma once
// The simulated proximity sensor by the earpiece: whether the phone has one, and whether
// something is close to the screen. Each holder that wants the state switches monitoring on
// for itself and off again, so one holder's stop does not end another's; a phone without
// the sensor never turns it on. While monitoring is on, each change of the state posts
// UIDeviceProximityStateDidChangeNotification (no object). Main thread only.
#include <cstdint>

// Posted by the platform when the proximity state changes while monitoring is on.
inline constexpr const char* UIDeviceProximityStateDidChangeNotification = "UIDeviceProximityStateDidChangeNotification";

class ProximitySensor {
 public:
  static ProximitySensor& current();

  // ---- the world ----
  bool isSupported() const { return supported_; }
  // Without the sensor monitoring is off, whoever holds it.
  void setSupported(bool supported) { supported_ = supported; }
  // Something comes close to the screen (true) or goes away (false).
  void setNear(bool near);

  // ---- the platform ----
  // Switches monitoring on for one more holder; answers whether monitoring is on, and only
  // when it is does the caller hold it (and owes one endMonitoring).
  bool beginMonitoring();
  void endMonitoring();
  bool isMonitoring() const { return supported_ && holders_ > 0; }
  // The platform's proximity state: true when something is close, read while monitoring.
  bool proximityState() const { return isMonitoring() && near_; }

  // A new phone: it has the sensor, nothing near, nobody monitoring.
  void reset();

 private:
  bool supported_ = true;
  bool near_ = false;
  int64_t holders_ = 0;
};
