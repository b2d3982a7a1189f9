#pragma once
// The core's device facts beyond the OS version, read from the simulated device.
#include <string>

class JLDeviceInfo {
 public:
  // Whether the device is jailbroken.
  static bool __isRoot();
  // A random identifier of this installation of the app, made once and kept in the user
  // defaults; the same for every later call.
  static std::string uniqueAppInstanceIdentifier();
};
