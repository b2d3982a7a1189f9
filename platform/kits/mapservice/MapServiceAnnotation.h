#pragma once
// What a map view marks at a coordinate with an annotation view: the app's objects take this
// protocol. Main thread only.
#include <string>

#include "platform/location/CLLocation.h"

class MapServiceAnnotation {
 public:
  virtual ~MapServiceAnnotation() = default;
  virtual CLLocationCoordinate2D coordinate() const = 0;
  virtual std::string title() const { return {}; }
};
