#pragma once
// The app's main bundle: its folder, its resources and its information-property-list keys.
// The core sets it when it loads the app bundle. Any thread.
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class NSBundle {
 public:
  static NSBundle& mainBundle();
  void setBundle(std::string path, nlohmann::json infoDictionary);

  std::string bundlePath() const;
  // The resource "name.type" in the bundle folder, when it exists.
  std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;
  nlohmann::json objectForInfoDictionaryKey(const std::string& key) const;
  std::string bundleIdentifier() const;

 private:
  mutable std::mutex mutex_;
  std::string path_;              // guarded by mutex_
  nlohmann::json info_ = nlohmann::json::object();  // guarded by mutex_
};
