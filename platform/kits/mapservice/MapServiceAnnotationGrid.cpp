/*
 * Buckets annotations into fixed squares of the flat map, so that a query walks a few lists
 * instead of all. insert writes the square's key and the list position into the caller's slot;
 * erase and move rely on both, so a slot must keep its address for as long as it is filed. Slots
 * without a finite position share one list with those filed everywhere, which forEachNear visits
 * before it looks at the rectangle.
 */
#include "platform/kits/mapservice/MapServiceAnnotationGrid.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/kits/mapservice/MapServiceMapView.h"

namespace {
// 2^14 squares a side: at zoom 12 a square is 64 points, at zoom 20 16,384.
constexpr double kSquareSide = MKMapSizeWorld / 16384;
uint64_t keyOf(int64_t column, int64_t row) { return uint64_t(uint32_t(column)) << 32 | uint32_t(row); }
// Off the flat map's squares (squareOf keeps within ±2^30), so no rectangle covers it.
const uint64_t kEverywhere = keyOf(INT32_MIN, INT32_MIN);
}  // namespace

int64_t MapServiceAnnotationGrid::squareOf(double v) {
  return static_cast<int64_t>(std::clamp(std::floor(v / kSquareSide), -1073741824.0, 1073741823.0));
}

void MapServiceAnnotationGrid::insert(Slot& slot, MKMapPoint at, bool everywhere) {
  const bool placed = !everywhere && std::isfinite(at.x) && std::isfinite(at.y);
  slot.square = placed ? keyOf(squareOf(at.x), squareOf(at.y)) : kEverywhere;
  auto& list = squares_[slot.square];
  slot.index = list.size();
  list.push_back(&slot);
}

void MapServiceAnnotationGrid::erase(const Slot& slot) {
  auto found = squares_.find(slot.square);
  auto& list = found->second;
  // The last slot fills the gap, so removal is constant-time but does not keep order: erasing
  // index 1 of 4 moves slot 3 to index 1. Its stored index must follow, or its own erase would hit
  // the wrong entry.
  list[slot.index] = list.back();
  list[slot.index]->index = slot.index;
  list.pop_back();
  if (list.empty()) squares_.erase(found);
}

void MapServiceAnnotationGrid::move(Slot& slot, MKMapPoint at) {
  if (slot.square == kEverywhere) return;
  erase(slot);
  insert(slot, at);
}

// visit must not insert, erase or move slots: the lists are being iterated.
void MapServiceAnnotationGrid::forEachNear(const MapServiceMapRect& rect,
                                           const std::function<void(const MapServiceAnnotation*)>& visit) const {
  const auto visitAll = [&](const std::vector<Slot*>& list) {
    for (const Slot* slot : list) visit(slot->annotation);
  };
  if (auto found = squares_.find(kEverywhere); found != squares_.end()) visitAll(found->second);
  // Also turns away NaN sizes, which fail the comparisons.
  if (!(rect.width >= 0 && rect.height >= 0)) return;
  const int64_t left = squareOf(rect.origin.x), right = squareOf(rect.origin.x + rect.width);
  const int64_t top = squareOf(rect.origin.y), bottom = squareOf(rect.origin.y + rect.height);
  // A wide rectangle (the map zoomed far out) has more squares than hold annotations.
  if (static_cast<double>(right - left + 1) * static_cast<double>(bottom - top + 1) >
      static_cast<double>(squares_.size())) {
    for (const auto& [key, list] : squares_) {
      if (key == kEverywhere) continue;
      // Through int32_t to get the sign back: column -1 is stored as 0xFFFFFFFF.
      const auto column = int64_t(int32_t(uint32_t(key >> 32))), row = int64_t(int32_t(uint32_t(key)));
      if (column >= left && column <= right && row >= top && row <= bottom) visitAll(list);
    }
    return;
  }
  for (int64_t column = left; column <= right; ++column)
    for (int64_t row = top; row <= bottom; ++row)
      if (auto found = squares_.find(keyOf(column, row)); found != squares_.end()) visitAll(found->second);
}
