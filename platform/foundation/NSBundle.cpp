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

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_directory(path, ec)) return nullptr;
  auto bundle = std::make_shared<NSBundle>();
  bundle->setBundle(path, nlohmann::json::object());
  return bundle;
}

std::shared_ptr<NSBundle> NSBundle::bundleForClass(const std::string&) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? nullptr : bundleWithPath(exe.parent_path().string());
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name, const std::string& type,
                                                     const std::string& directory) const {
  if (name.empty()) return std::nullopt;
  std::string file = bundlePath() + "/" + (directory.empty() ? "" : directory + "/") + name +
                     (type.empty() ? "" : "." + type);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  return file;
}

nlohmann::json NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = info_.find(key);
  return it == info_.end() ? nlohmann::json() : *it;
}

nlohmann::json NSBundle::infoDictionary() const {
  std::lock_guard lock(mutex_);
  return info_;
}

std::string NSBundle::bundleIdentifier() const {
  auto id = objectForInfoDictionaryKey("CFBundleIdentifier");
  return id.is_string() ? id.get<std::string>() : std::string();
}
