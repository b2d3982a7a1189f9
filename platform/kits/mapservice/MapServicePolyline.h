#pragma once
// The kit's polyline overlay: its points in the order given. Immutable; main thread only.
#include <cstddef>
#include <memory>

#include "platform/kits/mapservice/MapServiceOverlay.h"

class MapServicePolyline : public MapServiceOverlay {
 public:
  explicit MapServicePolyline(std::vector<CLLocationCoordinate2D> points) : points_(std::move(points)) {}
  // polylineWithCoordinates:count:
  static std::shared_ptr<MapServicePolyline> polylineWithCoordinates(const CLLocationCoordinate2D* coords, size_t count) {
    return std::make_shared<MapServicePolyline>(std::vector<CLLocationCoordinate2D>(coords, coords + count));
  }
  size_t pointCount() const { return points_.size(); }
  std::vector<CLLocationCoordinate2D> coordinates() const override { return points_; }

 private:
  std::vector<CLLocationCoordinate2D> points_;
};
