/*
 * Draws each stroke twice along one smoothed path, a wide outline below and a narrower core above,
 * inside one container layer. Touch-down builds the container, each added point extends the path
 * and gives it to both layers, and allTracks records the colours and outline width that replay
 * needs. Live strokes and replay share createContainer, so the stacking is the same in both.
 */
#include "editor/photo/brushes/HXHighlightBrush.h"

#include "editor/photo/brushes/CALayerHXBrush.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIScreen.h"

// The outline's width on one side: a line width of 5 gives 3.125, so the outer line is 5 + 2 x
// 3.125 = 11.25 wide.
HXHighlightBrush::HXHighlightBrush() { outerLineWidth_ = lineWidth() / 1.6; }

std::shared_ptr<CALayer> HXHighlightBrush::createContainer(const UIBezierPath& path, double width,
                                                           const UIColor& color, double outerWidth,
                                                           const UIColor& outerColor) {
  auto container = std::make_shared<CALayer>();
  container->setContentsScale(UIScreen::mainScreen().scale());
  // The outline must be added first: it then lies beneath, and createDrawLayerWithPoint takes
  // sublayer 0 as the outer and 1 as the inner layer.
  container->addSublayer(createShapeLayerWithPath(path, outerWidth, outerColor));
  container->addSublayer(createShapeLayerWithPath(path, width, color));
  return container;
}

std::shared_ptr<CALayer> HXHighlightBrush::createDrawLayerWithPoint(CGPoint point) {
  if (!lineColor_ || !outerLineColor_) return nullptr;
  HXBrush::createDrawLayerWithPoint(point);
  path_ = createBezierPathWithPoint(point);
  auto container =
      createContainer(*path_, lineWidth(), *lineColor_, lineWidth() + 2 * outerLineWidth_, *outerLineColor_);
  setHx_level(container, level());
  layer_ = container;
  outerLayer_ = std::static_pointer_cast<CAShapeLayer>(container->sublayers()[0]);
  innerLayer_ = std::static_pointer_cast<CAShapeLayer>(container->sublayers()[1]);
  return container;
}

void HXHighlightBrush::addPoint(CGPoint point) {
  // Read before the base class takes the new point, since smoothing needs the one before it.
  const CGPoint previous = currentPoint();
  HXBrush::addPoint(point);
  if (!path_) return;
  addSmoothPoint(*path_, previous, point);
  if (auto outer = outerLayer_.lock()) outer->setPath(path_->CGPath());
  if (auto inner = innerLayer_.lock()) inner->setPath(path_->CGPath());
}

std::optional<HXBrushTrack> HXHighlightBrush::allTracks() const {
  auto track = HXBrush::allTracks();
  // Replay refuses a track that lacks either colour, so none is handed out.
  if (!track || !lineColor_ || !outerLineColor_) return std::nullopt;
  track->highlightLineColor = lineColor_;
  track->highlightOuterLineColor = outerLineColor_;
  track->highlightOuterLineWidth = outerLineWidth_;
  return track;
}

std::shared_ptr<CALayer> HXHighlightBrush::drawLayerWithTrackDict(const HXBrushTrack& track) {
  auto path = createSmoothPathWithPoints(track.allPoints);
  if (!path || !track.highlightLineColor || !track.highlightOuterLineColor) return nullptr;
  // Widths are narrowed to single precision. A missing outline width counts as 0, which leaves the
  // outline exactly as wide as the core and hidden behind it.
  const float width = float(track.lineWidth), outer = float(track.highlightOuterLineWidth.value_or(0));
  return createContainer(*path, width, *track.highlightLineColor, width + 2 * outer, *track.highlightOuterLineColor);
}
