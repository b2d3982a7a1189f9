#pragma once
// Draws one overlay of a map view: fill, stroke and line width as the app sets them. Every
// redraw the app asks for (setNeedsUpdate) is counted, so tests see it. Main thread only.
#include <cstdint>
#include <memory>

#include "platform/kits/mapservice/MapServiceOverlay.h"
#include "platform/runtime/NSObject.h"
#include "platform/ui/UIColor.h"

class MapServiceOverlayRenderer : public NSObject {
 public:
  explicit MapServiceOverlayRenderer(std::shared_ptr<MapServiceOverlay> overlay) : overlay_(std::move(overlay)) {}
  ~MapServiceOverlayRenderer() override = default;

  std::shared_ptr<MapServiceOverlay> overlay() const { return overlay_; }
  UIColor fillColor() const { return fillColor_; }
  void setFillColor(UIColor color) { fillColor_ = color; }
  UIColor strokeColor() const { return strokeColor_; }
  void setStrokeColor(UIColor color) { strokeColor_ = color; }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) { lineWidth_ = width; }

  // The map draws the overlay again with the current values.
  void setNeedsUpdate() { ++redraws_; }
  int64_t redrawCount() const { return redraws_; }

 private:
  std::shared_ptr<MapServiceOverlay> overlay_;
  UIColor fillColor_ = UIColor::clearColor();
  UIColor strokeColor_ = UIColor::clearColor();
  double lineWidth_ = 0;
  int64_t redraws_ = 0;
};
