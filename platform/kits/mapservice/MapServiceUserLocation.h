#pragma once
// The phone's position as the kit's map view shows it (GCJ-02), and whether it is being
// updated. A plain value; main thread only.
#include <memory>

#include "platform/location/CLLocation.h"

struct MapServiceUserLocation {
  bool updating = false;
  std::shared_ptr<CLLocation> location;
};
