#pragma once
// The platform's ordered collection of objects, with the private classes objects really have
// (as the platform's class cluster): "__NSArray0" empty, "__NSArrayI" otherwise, and
// "__NSArrayM" for every mutable array. One thread at a time; holds its objects strongly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/NSObject.h"

class NSBlock;

class NSArray : public NSObject {
 public:
  using Items = std::vector<std::shared_ptr<NSObject>>;
  // An immutable array of the items (the private class for their count).
  static std::shared_ptr<NSArray> arrayWithItems(Items items);

  const Items& items() const { return items_; }
  uint64_t count() const { return items_.size(); }
  // Throws NSRangeException beyond the end.
  std::shared_ptr<NSObject> objectAtIndex(uint64_t index) const;
  std::shared_ptr<NSObject> firstObject() const { return items_.empty() ? nullptr : items_.front(); }
  std::shared_ptr<NSObject> lastObject() const { return items_.empty() ? nullptr : items_.back(); }
  bool containsObject(std::shared_ptr<NSObject> object) const;
  uint64_t indexOfObject(std::shared_ptr<NSObject> object) const;  // NSNotFound when absent
  std::string componentsJoinedByString(const std::string& separator) const;
  // Calls block(object, index, &stop) in order until the block sets stop.
  void enumerateObjectsUsingBlock(std::shared_ptr<NSBlock> block) const;

  static constexpr uint64_t NSNotFound = INT64_MAX;

 protected:
  Items items_;
};

class NSMutableArray : public NSArray {
 public:
  void addObject(std::shared_ptr<NSObject> object);  // nil throws NSInvalidArgumentException
  void insertObject(std::shared_ptr<NSObject> object, uint64_t index);
  void removeObjectAtIndex(uint64_t index);
  void removeLastObject();
  void removeAllObjects() { items_.clear(); }
};

// The concrete classes behind the two.
class NSArray0 final : public NSArray {};
class NSArrayI final : public NSArray {
 public:
  explicit NSArrayI(Items items = {}) { items_ = std::move(items); }
};
class NSArrayM final : public NSMutableArray {};

// The text a collection member is joined or described by.
std::string vx_describeObject(const std::shared_ptr<NSObject>& object);
// Equality of members: texts and numbers by value, other objects by identity.
bool vx_objectsEqual(const std::shared_ptr<NSObject>& a, const std::shared_ptr<NSObject>& b);
