/*
 * Lookups by key share one search, which yields a pointer into the dictionary that the copying
 * form then copies. Writes turn a null target into an empty object or array first, and leave a
 * target of another type untouched.
 */
#include "plugins/location/VNSafeCollections.h"

std::optional<nlohmann::json> vn_safeObjectForKey(const nlohmann::json& dict, const std::string& key) {
  if (const nlohmann::json* found = vn_safeFindObjectForKey(dict, key.c_str())) return *found;
  return std::nullopt;
}

const nlohmann::json* vn_safeFindObjectForKey(const nlohmann::json& dict, const char* key) {
  if (!dict.is_object()) return nullptr;
  auto found = dict.find(key);
  return found == dict.end() || found->is_null() ? nullptr : &*found;
}

std::optional<nlohmann::json> vn_safeObjectForKey(const nlohmann::json& list, size_t index) {
  // The bounds test must come before the element access, since indexing a const list past its end
  // is undefined in nlohmann::json.
  if (!list.is_array() || index >= list.size() || list[index].is_null()) return std::nullopt;
  return list[index];
}

void vn_safeSetObject(nlohmann::json& dict, const std::optional<nlohmann::json>& object,
                      const std::optional<std::string>& forKey) {
  if (!object || !forKey) return;
  if (dict.is_null()) dict = nlohmann::json::object();
  if (dict.is_object()) dict[*forKey] = *object;
}

void vn_safeRemoveObjectForKey(nlohmann::json& dict, const std::optional<std::string>& key) {
  if (key && dict.is_object()) dict.erase(*key);
}

void vn_safeAddObject(nlohmann::json& list, const std::optional<nlohmann::json>& object) {
  if (!object) return;
  if (list.is_null()) list = nlohmann::json::array();
  if (list.is_array()) list.push_back(*object);
}
