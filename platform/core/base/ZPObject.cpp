#include "platform/core/base/ZPObject.h"

#include "platform/runtime/NSUUID.h"

std::string ZPObject::genUUID(const std::string& prefix) { return prefix + NSUUID().UUIDString(); }
