/*
 * Derives its answers from the current device on each call, caching nothing.
 */
#include "platform/core/base/JLDeviceOSInfo.h"

#include <algorithm>

#include "platform/device/Device.h"

// Version 9 gives 4; version 4 would give -1 and is raised to 0.
int64_t JLDeviceOSInfo::systemVersion() { return std::max<int64_t>(0, Device::current().systemMajorVersion() - 5); }

int64_t JLDeviceOSInfo::deviceType() { return Device::current().profile().deviceType; }

bool JLDeviceOSInfo::vn_isIPhoneX() {
  const int64_t type = deviceType();
  return type >= 16 && type <= 30;
}
