#pragma once
// The renderer of a kit ground overlay: its picture over the overlay's rectangle, at `alpha`.
// Main thread only.
#include "platform/kits/mapservice/MapServiceGroundOverlay.h"
#include "platform/kits/mapservice/MapServiceOverlayRenderer.h"

class MapServiceGroundOverlayRenderer : public MapServiceOverlayRenderer {
 public:
  explicit MapServiceGroundOverlayRenderer(std::shared_ptr<MapServiceGroundOverlay> overlay)
      : MapServiceOverlayRenderer(std::move(overlay)) {}
  // initWithGroundOverlay:
  static std::shared_ptr<MapServiceGroundOverlayRenderer> initWithGroundOverlay(
      std::shared_ptr<MapServiceGroundOverlay> overlay) {
    return std::make_shared<MapServiceGroundOverlayRenderer>(std::move(overlay));
  }
  double alpha() const { return alpha_; }
  void setAlpha(double alpha) { alpha_ = alpha; }

 private:
  double alpha_ = 1;
};
