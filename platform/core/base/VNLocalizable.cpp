/*
 * Keeps one process-wide string table, which load() replaces and lookups read, both under the same
 * mutex. Until something is loaded, each lookup returns its key.
 */
#include "platform/core/base/VNLocalizable.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/device/Device.h"

namespace {
std::mutex tableMutex;
nlohmann::json& table() {
  static nlohmann::json strings = nlohmann::json::object();
  return strings;
}

std::string lookup(const char* section, const std::string& key) {
  std::lock_guard lock(tableMutex);
  const auto& t = table();
  // The type checks let a malformed section or a non-text entry fall through to the key. The
  // result is a copy, so it outlives the lock.
  if (auto s = t.find(section); s != t.end() && s->is_object())
    if (auto v = s->find(key); v != s->end() && v->is_string()) return v->get<std::string>();
  return key;
}
}  // namespace

void VNLocalizable::load(const nlohmann::json& strings) {
  std::lock_guard lock(tableMutex);
  // Replaces the table instead of merging; anything but an object empties it.
  table() = strings.is_object() ? strings : nlohmann::json::object();
}

std::string VNLocalizable::devLocalizedStringForKey(const std::string& key) { return lookup("dev", key); }

std::string VNLocalizable::userLocalizedStringForKey(const std::string& key) { return lookup("user", key); }

std::string VNLocalizable::currentLocalization() {
  const auto languages = Device::current().profile().preferredLanguages;
  return languages.empty() ? std::string() : languages.front();
}
