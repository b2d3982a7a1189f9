#pragma once
// The phone's position as a map view last reported it. A value; main thread only.
#include <memory>
#include <optional>

#include "platform/location/CLHeading.h"
#include "platform/location/CLLocation.h"

struct ZPMapUserLocation {
  bool updating = false;
  std::shared_ptr<CLLocation> location;
  std::optional<CLHeading> heading;
};
