/*
 * Ties a renderer to a circle overlay: the circle is handed to the base class, and nothing is kept
 * or drawn here beyond what that base does.
 */
#pragma once
// The renderer of a kit circle. Main thread only.
#include "platform/kits/mapservice/MapServiceCircle.h"
#include "platform/kits/mapservice/MapServiceOverlayRenderer.h"

class MapServiceCircleRenderer : public MapServiceOverlayRenderer {
 public:
  explicit MapServiceCircleRenderer(std::shared_ptr<MapServiceCircle> circle) : MapServiceOverlayRenderer(std::move(circle)) {}
  // initWithCircle:
  static std::shared_ptr<MapServiceCircleRenderer> initWithCircle(std::shared_ptr<MapServiceCircle> circle) {
    return std::make_shared<MapServiceCircleRenderer>(std::move(circle));
  }
};
