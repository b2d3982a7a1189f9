/*
 * Grows one path per stroke and hands it to the stroke's layer after each move. Touch-down must
 * come first, as it makes the path that later moves extend; replay rebuilds a path from the
 * recorded points instead.
 */
#include "editor/photo/brushes/HXPaintBrush.h"

#include "editor/photo/brushes/CALayerHXBrush.h"
#include "platform/ui/CAShapeLayer.h"

std::shared_ptr<CALayer> HXPaintBrush::createDrawLayerWithPoint(CGPoint point) {
  auto color = lineColor();
  // Leaving before the base call means a stroke without a colour is not begun at all.
  if (!color) return nullptr;
  HXBrush::createDrawLayerWithPoint(point);
  path_ = createBezierPathWithPoint(point);
  auto layer = shapeMaker()(path_, lineWidth(), color);
  setHx_level(layer, level());
  layer_ = layer;
  return layer;
}

void HXPaintBrush::addPoint(CGPoint point) {
  // Read before the base call records the new point, because the smoothing needs both ends of the
  // move.
  const CGPoint previous = currentPoint();
  HXBrush::addPoint(point);
  if (!path_) return;
  addSmoothPoint(*path_, previous, point);
  if (auto layer = layer_.lock()) layer->setPath(path_->CGPath());
}

std::optional<HXBrushTrack> HXPaintBrush::allTracks() const {
  auto track = HXBrush::allTracks();
  auto color = lineColor();
  if (!track || !color) return std::nullopt;
  track->paintLineColor = color;
  return track;
}

std::shared_ptr<CALayer> HXPaintBrush::replay(const HXBrushTrack& track, ShapeMaker maker) {
  auto path = createSmoothPathWithPoints(track.allPoints);
  if (!path) return nullptr;
  return maker(path, float(track.lineWidth), track.paintLineColor);
}

std::shared_ptr<CALayer> HXPaintBrush::drawLayerWithTrackDict(const HXBrushTrack& track) {
  return replay(track, &HXBrush::createShapeLayerWithPath);
}
