/*
 * Keeps the entries in one list ordered by use, the oldest at the front and the latest at the
 * back. Reading or storing a key moves it to the back, and trimming takes from the front. Every
 * public method here holds mutex_ for its whole body.
 */
#include "platform/foundation/NSCache.h"

#include <algorithm>

std::string NSCache::name() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return name_;
}

void NSCache::setName(std::string name) {
  std::lock_guard<std::mutex> lock(mutex_);
  name_ = std::move(name);
}

size_t NSCache::countLimit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return countLimit_;
}

void NSCache::setCountLimit(size_t limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  countLimit_ = limit;
  trimLocked();
}

std::any NSCache::objectForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
  if (it == entries_.end()) return {};
  // Splice relinks the node without copying the value, and it stays valid when the entry is
  // already last.
  entries_.splice(entries_.end(), entries_, it);  // used: now the last to go
  return entries_.back().second;
}

void NSCache::setObject(std::any object, const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Dropping the old entry first keeps keys unique and makes a replaced key the latest used.
  entries_.remove_if([&](const auto& e) { return e.first == key; });
  entries_.emplace_back(key, std::move(object));
  trimLocked();
}

void NSCache::removeObjectForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.remove_if([&](const auto& e) { return e.first == key; });
}

void NSCache::removeAllObjects() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

size_t NSCache::TEST_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

// The caller must hold mutex_, which is not recursive, so locking again here would deadlock.
void NSCache::trimLocked() {
  while (countLimit_ > 0 && entries_.size() > countLimit_) entries_.pop_front();
}
