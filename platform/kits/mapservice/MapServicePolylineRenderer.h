#pragma once
// The renderer of a kit polyline. Main thread only.
#include "platform/kits/mapservice/MapServicePolyline.h"
#include "platform/kits/mapservice/MapServiceOverlayRenderer.h"

class MapServicePolylineRenderer : public MapServiceOverlayRenderer {
 public:
  explicit MapServicePolylineRenderer(std::shared_ptr<MapServicePolyline> polyline) : MapServiceOverlayRenderer(std::move(polyline)) {}
  // initWithPolyline:
  static std::shared_ptr<MapServicePolylineRenderer> initWithPolyline(std::shared_ptr<MapServicePolyline> polyline) {
    return std::make_shared<MapServicePolylineRenderer>(std::move(polyline));
  }
};
