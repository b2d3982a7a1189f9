#pragma once
// The map view's annotations by the square of the flat map their coordinate lies in, so that a
// camera change visits those near the viewport rather than all. Each annotation's slot is kept
// by the map view (at a stable address) and names its square. Annotations without a place on
// the flat map, or whose moves the map view cannot hear of, are visited always. Main thread only.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/location/MKGeometry.h"

class MapServiceAnnotation;
struct MapServiceMapRect;

class MapServiceAnnotationGrid {
 public:
  struct Slot {
    const MapServiceAnnotation* annotation = nullptr;
    uint64_t square = 0;
    size_t index = 0;  // in the square's list
  };
  // Files the slot under `at`'s square; `everywhere` files it where every query finds it.
  void insert(Slot& slot, MKMapPoint at, bool everywhere = false);
  void erase(const Slot& slot);
  // Every slot at once, as a map view lets go of all its annotations.
  void clear() { squares_.clear(); }
  // To the square of where it is now; one filed everywhere stays there.
  void move(Slot& slot, MKMapPoint at);
  // Every annotation that may lie inside the rectangle (some outside it too), in no order.
  void forEachNear(const MapServiceMapRect& rect, const std::function<void(const MapServiceAnnotation*)>& visit) const;

 private:
  static int64_t squareOf(double v);
  std::unordered_map<uint64_t, std::vector<Slot*>> squares_;
};
