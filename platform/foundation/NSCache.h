#pragma once
// A memory cache of named entries that may be evicted: with a count limit, adding past it
// drops the least recently used entry. Values are any copyable object (a shared_ptr of what
// is cached). Any thread.
#include <any>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <utility>

class NSCache {
 public:
  virtual ~NSCache() = default;

  std::string name() const;
  void setName(std::string name);
  // 0 means no limit.
  size_t countLimit() const;
  void setCountLimit(size_t limit);

  // Empty when there is no entry.
  virtual std::any objectForKey(const std::string& key);
  void setObject(std::any object, const std::string& key);
  virtual void removeObjectForKey(const std::string& key);
  virtual void removeAllObjects();
  size_t TEST_count() const;

 private:
  void trimLocked();

  mutable std::mutex mutex_;
  std::string name_;                                 // guarded by mutex_
  size_t countLimit_ = 0;                            // guarded by mutex_
  std::list<std::pair<std::string, std::any>> entries_;  // guarded by mutex_; most recently used last
};
