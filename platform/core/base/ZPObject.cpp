/*
 * Builds prefixed unique ids and joins script texts with commas, unquoted: items 1 and {} give
 * [1,{}], and no items give [].
 */
#include "platform/core/base/ZPObject.h"

#include "platform/runtime/NSUUID.h"

std::string ZPObject::genUUID(const std::string& prefix) { return prefix + NSUUID().UUIDString(); }

std::string ZPObject::JSArray(const std::vector<std::string>& itemScripts) {
  std::string out = "[";
  for (size_t i = 0; i < itemScripts.size(); ++i) out += (i ? "," : "") + itemScripts[i];
  return out + "]";
}
