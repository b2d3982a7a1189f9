/*
 * Keeps objects under their UUIDs in a packed array of entries, with a separate array of slots
 * that leads from a hash to an entry's index. Lookups probe the slots linearly until a match or an
 * empty slot; insert and erase change both arrays together, so each entry has exactly one slot
 * naming its index.
 */
#include "plugins/location/ZPMapObjectTable.h"

#include <algorithm>
#include <functional>

#include "plugins/location/ZPMapView.h"

namespace {
size_t hashOf(std::string_view uuid) { return std::hash<std::string_view>{}(uuid); }
}  // namespace

size_t ZPMapObjectTable::slotOf(std::string_view uuid) const {
  if (slots_.empty()) return kNone;
  const size_t hash = hashOf(uuid), mask = slots_.size() - 1;
  // Ends because the table is at most half full, so an empty slot always turns up.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (!slot) return kNone;
    if (hashIn(slot) == static_cast<uint32_t>(hash) && entries_[indexIn(slot)].uuid == uuid) return i;
  }
}

size_t ZPMapObjectTable::slotOfIndex(size_t hash, size_t index) const {
  const size_t mask = slots_.size() - 1;
  // The entry must have a slot, or this search would not end.
  size_t i = hash & mask;
  while (slots_[i] != slotFor(hash, index)) i = (i + 1) & mask;
  return i;
}

void ZPMapObjectTable::place(size_t hash, size_t index) {
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i]) i = (i + 1) & mask;
  slots_[i] = slotFor(hash, index);
}

void ZPMapObjectTable::grow() {
  slots_.assign(std::max<size_t>(16, slots_.size() * 2), 0);
  for (size_t index = 0; index < entries_.size(); ++index) place(entries_[index].hash, index);
}

std::shared_ptr<NSObject> ZPMapObjectTable::find(std::string_view uuid) const {
  const size_t slot = slotOf(uuid);
  return slot == kNone ? nullptr : entries_[indexIn(slots_[slot])].object;
}

bool ZPMapObjectTable::insert(std::string uuid, std::shared_ptr<NSObject> object) {
  if (!object || contains(uuid)) return false;
  // Eight entries fit 16 slots; the ninth gives 18 > 16 and doubles them first.
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  const size_t hash = hashOf(uuid);
  const bool mapView = dynamic_cast<const ZPMapView*>(object.get()) != nullptr;
  entries_.push_back({std::move(uuid), std::move(object), hash, mapView});
  place(hash, entries_.size() - 1);
  return true;
}

std::shared_ptr<NSObject> ZPMapObjectTable::erase(std::string_view uuid) {
  size_t hole = slotOf(uuid);
  if (hole == kNone) return nullptr;
  const size_t index = indexIn(slots_[hole]);
  auto object = std::move(entries_[index].object);
  // Slots after the hole that would not be found past it move back into it (linear probing
  // keeps no tombstones).
  const size_t mask = slots_.size() - 1;
  for (size_t i = (hole + 1) & mask; slots_[i]; i = (i + 1) & mask) {
    const size_t home = hashIn(slots_[i]) & mask;
    // With the hole at 5 and i at 7, a home of 6 stays, but a home of 4 moves back, as its probe
    // would stop at 5. The second case is for runs that wrap round the end.
    const bool reachable = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
    if (reachable) continue;
    slots_[hole] = slots_[i];
    hole = i;
  }
  slots_[hole] = 0;
  // The last entry fills the gap, so the entries stay packed.
  const size_t last = entries_.size() - 1;
  // The moved entry's slot is found by its old index, so it is rewritten before the entry moves.
  if (index != last) {
    slots_[slotOfIndex(entries_[last].hash, last)] = slotFor(entries_[last].hash, index);
    entries_[index] = std::move(entries_[last]);
  }
  entries_.pop_back();
  return object;
}

std::vector<std::pair<std::string, std::shared_ptr<ZPMapView>>> ZPMapObjectTable::mapViewsByUUID() const {
  std::vector<std::pair<std::string, std::shared_ptr<ZPMapView>>> views;
  for (const auto& entry : entries_)
    if (entry.mapView) views.emplace_back(entry.uuid, std::dynamic_pointer_cast<ZPMapView>(entry.object));
  // Text order: "m10" comes before "m2".
  std::sort(views.begin(), views.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return views;
}
