#include "platform/foundation/NSBundle.h"

#include <filesystem>

NSBundle& NSBundle::mainBundle() {
  static NSBundle bundle;
  return bundle;
}

void NSBundle::setBundle(std::string path, nlohmann::json infoDictionary) {
  std::lock_guard lock(mutex_);
  path_ = std::move(path);
  info_ = infoDictionary.is_object() ? std::move(infoDictionary) : nlohmann::json::object();
}

std::string NSBundle::bundlePath() const {
  std::lock_guard lock(mutex_);
  return path_;
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name, const std::string& type) const {
  std::string file = bundlePath() + "/" + name + (type.empty() ? "" : "." + type);
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

nlohmann::json NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = info_.find(key);
  return it == info_.end() ? nlohmann::json() : *it;
}

std::string NSBundle::bundleIdentifier() const {
  auto id = objectForInfoDictionaryKey("CFBundleIdentifier");
  return id.is_string() ? id.get<std::string>() : std::string();
}
