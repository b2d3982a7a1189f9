/*
 * Reads the jailbreak flag from the current device's profile, and keeps a generated identifier in
 * the user defaults.
 */
#include "platform/core/base/JLDeviceInfo.h"

#include "platform/device/Device.h"
#include "platform/runtime/NSUUID.h"
#include "platform/foundation/NSUserDefaults.h"

bool JLDeviceInfo::__isRoot() { return Device::current().profile().jailbroken; }

std::string JLDeviceInfo::uniqueAppInstanceIdentifier() {
  constexpr const char* kKey = "JLDeviceInfoUniqueAppInstanceIdentifier";
  auto& defaults = NSUserDefaults::standardUserDefaults();
  // An empty stored text counts as missing, so a new identifier replaces it.
  if (auto kept = defaults.stringForKey(kKey); kept && !kept->empty()) return *kept;
  const std::string made = NSUUID().UUIDString();
  defaults.setObject(kKey, made);
  return made;
}
