#pragma once
// The map component's safe reads and writes of page dictionaries and lists: a JSON null
// counts as absent, and nothing is stored, removed or appended without both parts present.
// Pure functions; any thread.
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The value for the key, none when absent, null, or `dict` is no dictionary.
std::optional<nlohmann::json> vn_safeObjectForKey(const nlohmann::json& dict, const std::string& key);
// The same read without a copy: the value inside `dict`, or null. A marker list is large.
const nlohmann::json* vn_safeFindObjectForKey(const nlohmann::json& dict, const char* key);
// The element at the index, none past the end, for a null, or when `list` is no list.
std::optional<nlohmann::json> vn_safeObjectForKey(const nlohmann::json& list, size_t index);
void vn_safeSetObject(nlohmann::json& dict, const std::optional<nlohmann::json>& object,
                      const std::optional<std::string>& forKey);
void vn_safeRemoveObjectForKey(nlohmann::json& dict, const std::optional<std::string>& key);
void vn_safeAddObject(nlohmann::json& list, const std::optional<nlohmann::json>& object);
