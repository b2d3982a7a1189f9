#include "platform/core/base/JLDeviceInfo.h"

#include "platform/device/Device.h"

bool JLDeviceInfo::__isRoot() { return Device::current().profile().jailbroken; }
