/*
 * Builds arrays, searches and joins them, and changes the mutable ones in place. Search rests on
 * vx_objectsEqual, which dictionaries also use to match keys, and joining rests on
 * vx_describeObject. The mutating methods check for nil and range before they touch items_, so a
 * call that throws leaves the array as it was.
 */
#include "platform/runtime/NSArray.h"

#include "platform/runtime/NSBlock.h"
#include "platform/runtime/NSException.h"
#include "platform/runtime/NSNull.h"
#include "platform/runtime/NSNumber.h"
#include "platform/runtime/NSString.h"
#include "platform/runtime/ObjCRuntime.h"

// Nested collections are not expanded: an array inside an array reads as its class name in angle
// brackets.
std::string vx_describeObject(const std::shared_ptr<NSObject>& object) {
  if (!object) return "(null)";
  if (auto text = std::dynamic_pointer_cast<NSString>(object)) return text->value();
  if (auto number = std::dynamic_pointer_cast<NSNumber>(object)) return number->stringValue();
  if (std::dynamic_pointer_cast<NSNull>(object)) return "<null>";
  return "<" + objc::classNameOf(*object) + ">";
}

// Two nils are equal, nil and an object are not. Since numbers compare as doubles, a boolean true
// equals the number 1, but the text "1" does not equal the number 1.
bool vx_objectsEqual(const std::shared_ptr<NSObject>& a, const std::shared_ptr<NSObject>& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  auto ta = std::dynamic_pointer_cast<NSString>(a), tb = std::dynamic_pointer_cast<NSString>(b);
  if (ta && tb) return ta->value() == tb->value();
  auto na = std::dynamic_pointer_cast<NSNumber>(a), nb = std::dynamic_pointer_cast<NSNumber>(b);
  if (na && nb) return na->doubleValue() == nb->doubleValue();
  return false;
}

// The class is picked once, from the count at creation; both classes are immutable, so it stays
// right.
std::shared_ptr<NSArray> NSArray::arrayWithItems(Items items) {
  if (items.empty()) return std::make_shared<NSArray0>();
  return std::make_shared<NSArrayI>(std::move(items));
}

std::shared_ptr<NSObject> NSArray::objectAtIndex(uint64_t index) const {
  // The last valid index is count - 1; an empty array throws for index 0.
  if (index >= items_.size())
    throw NSException("NSRangeException", "index " + std::to_string(index) + " beyond bounds of " + std::to_string(items_.size()));
  return items_[index];
}

bool NSArray::containsObject(std::shared_ptr<NSObject> object) const { return indexOfObject(std::move(object)) != NSNotFound; }

// Linear search that gives the first match, so with equal members the later ones are not reported.
uint64_t NSArray::indexOfObject(std::shared_ptr<NSObject> object) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (vx_objectsEqual(items_[i], object)) return i;
  return NSNotFound;
}

std::string NSArray::componentsJoinedByString(const std::string& separator) const {
  std::string out;
  for (size_t i = 0; i < items_.size(); ++i) {
    // Separators go only between members: "a", the number 1 and NSNull joined by "-" give
    // "a-1-<null>".
    if (i) out += separator;
    out += vx_describeObject(items_[i]);
  }
  return out;
}

void NSArray::enumerateObjectsUsingBlock(std::shared_ptr<NSBlock> block) const {
  if (!block) throw NSException("NSInvalidArgumentException", "block must not be nil");
  // The copy also holds each object strongly, so one that the block removes from the array stays
  // alive until the loop ends.
  Items snapshot = items_;  // the block may change the array
  for (size_t i = 0; i < snapshot.size(); ++i) {
    bool stop = false;
    // NSBlock::call builds its signature from the C++ types, so the cast fixes the encoding the
    // index is passed by.
    block->call(snapshot[i], static_cast<uint64_t>(i), &stop);
    if (stop) break;
  }
}

void NSMutableArray::addObject(std::shared_ptr<NSObject> object) {
  if (!object) throw NSException("NSInvalidArgumentException", "object cannot be nil");
  items_.push_back(std::move(object));
}

void NSMutableArray::insertObject(std::shared_ptr<NSObject> object, uint64_t index) {
  if (!object) throw NSException("NSInvalidArgumentException", "object cannot be nil");
  // An index equal to the count is allowed and appends; removeObjectAtIndex rejects that same
  // index.
  if (index > items_.size()) throw NSException("NSRangeException", "index " + std::to_string(index) + " beyond bounds");
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(object));
}

void NSMutableArray::removeObjectAtIndex(uint64_t index) {
  if (index >= items_.size()) throw NSException("NSRangeException", "index " + std::to_string(index) + " beyond bounds");
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

void NSMutableArray::removeLastObject() {
  // pop_back on an empty vector is undefined, so an empty array is left alone.
  if (!items_.empty()) items_.pop_back();
}
