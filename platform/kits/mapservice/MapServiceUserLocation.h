#pragma once
// The phone's position as the kit's map view shows it (GCJ-02), whether it is being
// updated, and the compass's last heading. A plain value; main thread only.
#include <memory>
#include <optional>

#include "platform/kits/mapservice/MapServiceAnnotation.h"
#include "platform/location/CLHeading.h"
#include "platform/location/CLLocation.h"

struct MapServiceUserLocation {
  bool updating = false;
  std::shared_ptr<CLLocation> location;
  std::optional<CLHeading> heading;
};

// The user-position annotation: where the map shows the phone. Main thread only.
class MapServiceUserLocationAnnotation : public MapServiceAnnotation {
 public:
  CLLocationCoordinate2D coordinate() const override { return coordinate_; }
  void setCoordinate(CLLocationCoordinate2D c) { coordinate_ = c; }

 private:
  CLLocationCoordinate2D coordinate_;
};
