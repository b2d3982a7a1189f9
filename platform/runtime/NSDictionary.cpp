/*
 * Keeps key and value pairs in a plain vector, which preserves insertion order and makes each
 * lookup a linear scan. Keys match by vx_objectsEqual, so texts and numbers are found by value and
 * other objects by identity. setObject keeps keys unique by replacing before it appends, while
 * dictionaryWithEntries stores the pairs as given.
 */
#include "platform/runtime/NSDictionary.h"

#include "platform/runtime/NSArray.h"
#include "platform/runtime/NSBlock.h"
#include "platform/runtime/NSException.h"

std::shared_ptr<NSDictionary> NSDictionary::dictionaryWithEntries(Entries entries) {
  if (entries.empty()) return std::make_shared<NSDictionary0>();
  return std::make_shared<NSDictionaryI>(std::move(entries));
}

// The first matching pair wins; a key that is not found gives null.
std::shared_ptr<NSObject> NSDictionary::objectForKey(std::shared_ptr<NSObject> key) const {
  for (const auto& [k, v] : entries_)
    if (vx_objectsEqual(k, key)) return v;
  return nullptr;
}

std::shared_ptr<NSArray> NSDictionary::allKeys() const {
  NSArray::Items keys;
  for (const auto& entry : entries_) keys.push_back(entry.first);
  return NSArray::arrayWithItems(std::move(keys));
}

// Follows the same order as allKeys, so equal indexes in the two arrays belong to one pair.
std::shared_ptr<NSArray> NSDictionary::allValues() const {
  NSArray::Items values;
  for (const auto& entry : entries_) values.push_back(entry.second);
  return NSArray::arrayWithItems(std::move(values));
}

void NSDictionary::enumerateKeysAndObjectsUsingBlock(std::shared_ptr<NSBlock> block) const {
  if (!block) throw NSException("NSInvalidArgumentException", "block must not be nil");
  // The block may set or remove keys meanwhile; the loop still walks the pairs present at the
  // start.
  Entries snapshot = entries_;
  for (const auto& [key, value] : snapshot) {
    bool stop = false;
    block->call(key, value, &stop);
    if (stop) break;
  }
}

void NSMutableDictionary::setObject(std::shared_ptr<NSObject> object, std::shared_ptr<NSObject> key) {
  if (!object || !key) throw NSException("NSInvalidArgumentException", "key or object cannot be nil");
  for (auto& entry : entries_)
    if (vx_objectsEqual(entry.first, key)) {
      // Only the value changes: the stored key object and its position stay, so setting "a" again
      // in a, b keeps a first.
      entry.second = std::move(object);
      return;
    }
  entries_.emplace_back(std::move(key), std::move(object));
}

void NSMutableDictionary::removeObjectForKey(std::shared_ptr<NSObject> key) {
  // Removes each pair whose key matches; an absent key changes nothing.
  std::erase_if(entries_, [&](const auto& entry) { return vx_objectsEqual(entry.first, key); });
}
