#pragma once
// The kit's polygon overlay: its points in the order given. Immutable; main thread only.
#include <cstddef>
#include <memory>

#include "platform/kits/mapservice/MapServiceOverlay.h"

class MapServicePolygon : public MapServiceOverlay {
 public:
  explicit MapServicePolygon(std::vector<CLLocationCoordinate2D> points) : points_(std::move(points)) {}
  // polygonWithCoordinates:count:
  static std::shared_ptr<MapServicePolygon> polygonWithCoordinates(const CLLocationCoordinate2D* coords, size_t count) {
    return std::make_shared<MapServicePolygon>(std::vector<CLLocationCoordinate2D>(coords, coords + count));
  }
  size_t pointCount() const { return points_.size(); }
  std::vector<CLLocationCoordinate2D> coordinates() const override { return points_; }

 private:
  std::vector<CLLocationCoordinate2D> points_;
};
