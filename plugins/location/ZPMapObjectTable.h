#pragma once
// The maps feature's objects by UUID. A page may make a hundred thousand markers and name one
// in every call: the UUIDs are found through one compact array of slots (open addressing),
// the entries packed in another, so a lookup touches two places of memory where a node-based
// map walked several spread over the heap. Each entry knows whether its object is a map view,
// so a walk over the views reads no other object. Main thread only, as its plugin.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class NSObject;
class ZPMapView;

class ZPMapObjectTable {
 public:
  struct Entry {
    std::string uuid;
    std::shared_ptr<NSObject> object;
    size_t hash = 0;
    bool mapView = false;
  };

  std::shared_ptr<NSObject> find(std::string_view uuid) const;
  bool contains(std::string_view uuid) const { return slotOf(uuid) != kNone; }
  // False, the entry there kept, when the UUID is taken or the object is null.
  bool insert(std::string uuid, std::shared_ptr<NSObject> object);
  // The object that was under the UUID (the caller lets it go), or null.
  std::shared_ptr<NSObject> erase(std::string_view uuid);

  // In no particular order; an insert or an erase may move them.
  const std::vector<Entry>& entries() const { return entries_; }
  // The map views in UUID order, the order every walk over them keeps.
  std::vector<std::pair<std::string, std::shared_ptr<ZPMapView>>> mapViewsByUUID() const;

 private:
  static constexpr size_t kNone = SIZE_MAX;
  // A slot is empty (0) or holds the entry's index + 1 below the low half of its hash, so a
  // probe compares hashes and finds the entry's home without reading the entry.
  static uint64_t slotFor(size_t hash, size_t index) {
    return (uint64_t{static_cast<uint32_t>(hash)} << 32) | (index + 1);
  }
  static size_t indexIn(uint64_t slot) { return static_cast<uint32_t>(slot) - 1; }
  static uint32_t hashIn(uint64_t slot) { return static_cast<uint32_t>(slot >> 32); }

  size_t slotOf(std::string_view uuid) const;
  size_t slotOfIndex(size_t hash, size_t index) const;
  void place(size_t hash, size_t index);
  void grow();

  std::vector<Entry> entries_;
  std::vector<uint64_t> slots_;  // a power of two, at most half full
};
