#pragma once
// Base of the map service kit's overlays: shapes drawn on a map view by a renderer the map
// view's delegate supplies. Compared by identity. Main thread only.
#include <vector>

#include "platform/location/CLLocation.h"
#include "platform/runtime/NSObject.h"

class MapServiceOverlay : public NSObject {
 public:
  ~MapServiceOverlay() override = default;
  // The points that outline it, in order.
  virtual std::vector<CLLocationCoordinate2D> coordinates() const = 0;
};
