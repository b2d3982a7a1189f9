/*
 * Narrows the general overlay renderer to polygons: construction takes a MapServicePolygon and
 * hands it to the base, which holds it and supplies the colours, line width and redraw count.
 */
#pragma once
// The renderer of a kit polygon. Main thread only.
#include "platform/kits/mapservice/MapServicePolygon.h"
#include "platform/kits/mapservice/MapServiceOverlayRenderer.h"

class MapServicePolygonRenderer : public MapServiceOverlayRenderer {
 public:
  explicit MapServicePolygonRenderer(std::shared_ptr<MapServicePolygon> polygon) : MapServiceOverlayRenderer(std::move(polygon)) {}
  // initWithPolygon:
  static std::shared_ptr<MapServicePolygonRenderer> initWithPolygon(std::shared_ptr<MapServicePolygon> polygon) {
    return std::make_shared<MapServicePolygonRenderer>(std::move(polygon));
  }
};
