#pragma once
// Checks the device's host controls share on the objects of their lines.
#include <nlohmann/json.hpp>

// True when `object` has no `key` or holds true or false there.
inline bool isOptionalFlag(const nlohmann::json& object, const char* key) {
  return !object.contains(key) || object[key].is_boolean();
}
