/*
 * Holds the preferences as one JSON object in memory, loaded from a file by the constructor. Reads
 * answer from that object, while a change rewrites the whole file before it gives up the lock. The
 * save helper takes no lock itself, so its callers must already hold the instance mutex.
 */
#include "platform/foundation/NSUserDefaults.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSSandbox.h"

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
  static std::mutex mutex;
  static std::unique_ptr<NSUserDefaults> defaults;
  std::lock_guard lock(mutex);
  std::string path = NSSandbox::library() + "/Preferences/standard.json";
  // Only one instance is kept, so a changed path destroys the old one and ends the life of
  // references to it.
  if (!defaults || defaults->path_ != path) defaults = std::make_unique<NSUserDefaults>(path);
  return *defaults;
}

NSUserDefaults::NSUserDefaults(std::string path) : path_(std::move(path)), values_(std::make_unique<nlohmann::json>()) {
  *values_ = nlohmann::json::object();
  if (auto bytes = readFileBytes(path_)) {
    // With exceptions turned off, a parse failure gives a discarded value. That is not an object,
    // so the store stays empty, as it does when the file holds an array.
    auto parsed = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (parsed.is_object()) *values_ = std::move(parsed);
  }
}

NSUserDefaults::~NSUserDefaults() = default;

std::optional<nlohmann::json> NSUserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_->find(key);
  if (it == values_->end()) return std::nullopt;
  return *it;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
  // objectForKey takes the mutex and returns a copy. Locking here as well would deadlock, since
  // std::mutex is not recursive.
  auto value = objectForKey(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

void NSUserDefaults::setObject(const std::string& key, const nlohmann::json& value) {
  std::lock_guard lock(mutex_);
  (*values_)[key] = value;
  saveLocked();
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  values_->erase(key);
  saveLocked();
}

bool NSUserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  return saveLocked();
}

bool NSUserDefaults::saveLocked() const {
  // Invalid UTF-8 in a value is replaced rather than thrown, so the save still happens.
  return writeFileAtomically(path_, values_->dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}
