#pragma once
// The objects a photo-library fetch found, in order. The objects are the library's own, the
// same for every fetch while they stay in the library. Immutable once made; any thread.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class PHFetchResult {
 public:
  explicit PHFetchResult(std::vector<std::shared_ptr<T>> objects = {}) : objects_(std::move(objects)) {}

  size_t count() const { return objects_.size(); }
  // Null past the end.
  std::shared_ptr<T> objectAtIndex(size_t index) const { return index < objects_.size() ? objects_[index] : nullptr; }
  std::shared_ptr<T> firstObject() const { return objects_.empty() ? nullptr : objects_.front(); }
  std::shared_ptr<T> lastObject() const { return objects_.empty() ? nullptr : objects_.back(); }
  bool containsObject(const std::shared_ptr<T>& object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
  }
  const std::vector<std::shared_ptr<T>>& objects() const { return objects_; }
  auto begin() const { return objects_.begin(); }
  auto end() const { return objects_.end(); }

 private:
  const std::vector<std::shared_ptr<T>> objects_;
};
