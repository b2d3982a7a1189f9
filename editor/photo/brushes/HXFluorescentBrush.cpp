/*
 * Draws paint strokes in a half-transparent colour with square ends, using one shape maker for
 * both live strokes and replay so that they look alike.
 */
#include "editor/photo/brushes/HXFluorescentBrush.h"

#include "platform/ui/CAShapeLayer.h"

HXFluorescentBrush::HXFluorescentBrush() {
  // Going through this class's setter gives the starting red its alpha of 0.5 too.
  HXFluorescentBrush::setLineColor(UIColor::redColor());
  setLineWidth(22.5);
}

void HXFluorescentBrush::setLineColor(std::optional<UIColor> color) {
  HXPaintBrush::setLineColor(color ? std::optional<UIColor>(color->colorWithAlphaComponent(0.5)) : std::nullopt);
}

std::shared_ptr<CAShapeLayer> HXFluorescentBrush::createShapeLayerWithPath(const std::optional<UIBezierPath>& path,
                                                                          double lineWidth,
                                                                          std::optional<UIColor> strokeColor) {
  auto layer = HXBrush::createShapeLayerWithPath(path, lineWidth, strokeColor);
  if (layer) layer->setLineCap(CGLineCap::Square);
  return layer;
}

std::shared_ptr<CALayer> HXFluorescentBrush::drawLayerWithTrackDict(const HXBrushTrack& track) {
  // Static functions are not overridden, so the square-capped maker is passed in explicitly.
  return replay(track, &HXFluorescentBrush::createShapeLayerWithPath);
}
