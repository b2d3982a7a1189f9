#pragma once
// The kit's multi-style polyline: a polyline whose stretches take styles by index; stretch i
// (from point i to i + 1) takes the style of the last index entry at or before point i.
// Main thread only.
#include <cstdint>
#include <memory>

#include "platform/kits/mapservice/MapServicePolyline.h"

class MapServiceMultiPolyline : public MapServicePolyline {
 public:
  MapServiceMultiPolyline(std::vector<CLLocationCoordinate2D> points, std::vector<int64_t> drawStyleIndexes)
      : MapServicePolyline(std::move(points)), drawStyleIndexes_(std::move(drawStyleIndexes)) {}
  // polylineWithCoordinates:count:drawStyleIndexes:
  static std::shared_ptr<MapServiceMultiPolyline> polylineWithCoordinates(std::vector<CLLocationCoordinate2D> points,
                                                                          std::vector<int64_t> drawStyleIndexes) {
    return std::make_shared<MapServiceMultiPolyline>(std::move(points), std::move(drawStyleIndexes));
  }
  // Point indexes, ascending, where a new style starts; style k starts at drawStyleIndexes[k].
  const std::vector<int64_t>& drawStyleIndexes() const { return drawStyleIndexes_; }
  // The style of the stretch starting at point `index`; 0 without indexes.
  size_t styleOfStretch(size_t index) const {
    size_t style = 0;
    for (size_t k = 0; k < drawStyleIndexes_.size(); ++k)
      if (drawStyleIndexes_[k] <= static_cast<int64_t>(index)) style = k;
    return style;
  }

 private:
  std::vector<int64_t> drawStyleIndexes_;
};
