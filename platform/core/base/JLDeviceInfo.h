#pragma once
// The core's device facts beyond the OS version, read from the simulated device.
class JLDeviceInfo {
 public:
  // Whether the device is jailbroken.
  static bool __isRoot();
};
