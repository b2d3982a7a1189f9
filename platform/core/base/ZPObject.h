#pragma once
// The core's base of its small records; its genUUID makes the ids of native views and
// players. Any thread.
#include <string>
#include <vector>

#include "platform/runtime/NSObject.h"

class ZPObject : public NSObject {
 public:
  // `prefix` followed by a fresh random UUID.
  static std::string genUUID(const std::string& prefix);
  // JSArray: a script array expression of the items' script texts (their JSObject), in order.
  static std::string JSArray(const std::vector<std::string>& itemScripts);
};
