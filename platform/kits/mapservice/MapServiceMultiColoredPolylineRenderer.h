#pragma once
// The renderer of a kit multi-style polyline: one stroke colour per style (the last one for
// styles beyond the list; the renderer's stroke colour without a list). Main thread only.
#include <algorithm>
#include <vector>

#include "platform/kits/mapservice/MapServiceMultiPolyline.h"
#include "platform/kits/mapservice/MapServicePolylineRenderer.h"

class MapServiceMultiColoredPolylineRenderer : public MapServicePolylineRenderer {
 public:
  explicit MapServiceMultiColoredPolylineRenderer(std::shared_ptr<MapServiceMultiPolyline> polyline)
      : MapServicePolylineRenderer(std::move(polyline)) {}
  // initWithMultiPolyline:
  static std::shared_ptr<MapServiceMultiColoredPolylineRenderer> initWithMultiPolyline(
      std::shared_ptr<MapServiceMultiPolyline> polyline) {
    return std::make_shared<MapServiceMultiColoredPolylineRenderer>(std::move(polyline));
  }
  const std::vector<UIColor>& strokeColors() const { return strokeColors_; }
  void setStrokeColors(std::vector<UIColor> colors) { strokeColors_ = std::move(colors); }
  bool isGradient() const { return gradient_; }
  void setGradient(bool on) { gradient_ = on; }
  UIColor colorOfStyle(size_t style) const {
    if (strokeColors_.empty()) return strokeColor();
    return strokeColors_[std::min(style, strokeColors_.size() - 1)];
  }

 private:
  std::vector<UIColor> strokeColors_;
  bool gradient_ = false;
};
