#pragma once
// The platform's keyed collection, keys kept in insertion order, with the private classes
// objects really have: "__NSDictionary0" empty, "__NSDictionaryI" otherwise, and
// "__NSDictionaryM" for every mutable dictionary. One thread at a time; holds keys and
// values strongly.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/runtime/NSObject.h"

class NSArray;
class NSBlock;

class NSDictionary : public NSObject {
 public:
  using Entries = std::vector<std::pair<std::shared_ptr<NSObject>, std::shared_ptr<NSObject>>>;
  static std::shared_ptr<NSDictionary> dictionaryWithEntries(Entries entries);

  const Entries& entries() const { return entries_; }
  uint64_t count() const { return entries_.size(); }
  std::shared_ptr<NSObject> objectForKey(std::shared_ptr<NSObject> key) const;
  std::shared_ptr<NSArray> allKeys() const;
  std::shared_ptr<NSArray> allValues() const;
  // Calls block(key, object, &stop) in key order until the block sets stop.
  void enumerateKeysAndObjectsUsingBlock(std::shared_ptr<NSBlock> block) const;

 protected:
  Entries entries_;
};

class NSMutableDictionary : public NSDictionary {
 public:
  // Nil key or value throws NSInvalidArgumentException.
  void setObject(std::shared_ptr<NSObject> object, std::shared_ptr<NSObject> key);
  void removeObjectForKey(std::shared_ptr<NSObject> key);
  void removeAllObjects() { entries_.clear(); }
};

class NSDictionary0 final : public NSDictionary {};
class NSDictionaryI final : public NSDictionary {
 public:
  explicit NSDictionaryI(Entries entries = {}) { entries_ = std::move(entries); }
};
class NSDictionaryM final : public NSMutableDictionary {};
