#pragma once
// Persistent user defaults of the app, kept in the sandbox's Library/Preferences. Every
// write is saved at once and atomically, so a value set survives a restart. Any thread.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class NSUserDefaults {
 public:
  // The defaults of the current sandbox; reloaded when the sandbox's home changes.
  static NSUserDefaults& standardUserDefaults();

  std::optional<nlohmann::json> objectForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  void setObject(const std::string& key, const nlohmann::json& value);
  void removeObjectForKey(const std::string& key);
  bool synchronize();

  explicit NSUserDefaults(std::string path);
  ~NSUserDefaults();

 private:
  bool saveLocked() const;

  const std::string path_;
  mutable std::mutex mutex_;
  std::unique_ptr<nlohmann::json> values_;  // guarded by mutex_
};
