#pragma once
// The kit's circle overlay: a centre and a radius in metres. Immutable; main thread only.
#include <memory>

#include "platform/kits/mapservice/MapServiceOverlay.h"

class MapServiceCircle : public MapServiceOverlay {
 public:
  MapServiceCircle(CLLocationCoordinate2D center, double radius) : center_(center), radius_(radius) {}
  // circleWithCenterCoordinate:radius:
  static std::shared_ptr<MapServiceCircle> circleWithCenterCoordinate(CLLocationCoordinate2D center, double radius) {
    return std::make_shared<MapServiceCircle>(center, radius);
  }
  CLLocationCoordinate2D coordinate() const { return center_; }
  double radius() const { return radius_; }
  std::vector<CLLocationCoordinate2D> coordinates() const override { return {center_}; }

 private:
  CLLocationCoordinate2D center_;
  double radius_ = 0;
};

// The map view's own circle of the phone's position accuracy; its renderer comes from the
// delegate like any overlay's. Main thread only.
class MapServiceUserLocationAccuracyCircle : public MapServiceCircle {
 public:
  using MapServiceCircle::MapServiceCircle;
};
