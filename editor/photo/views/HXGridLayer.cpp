/*
 * Turns a frame rectangle into this layer's path and shows it at once or through a quarter-second
 * path animation. setGridRect stores the rectangle, has drawGrid build the path, then either runs
 * the completion itself or leaves that to animationDidStop. Both ways end in runCallback, which
 * empties the slot, so a stored completion runs at most once.
 */
#include "editor/photo/views/HXGridLayer.h"

#include <cmath>

#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/UIScreen.h"

HXGridLayer::HXGridLayer() {
  setContentsScale(UIScreen::mainScreen().scale());
  setShadowColor(UIColor::blackColor());
  setShadowRadius(3);
  setShadowOffset(CGSizeZero);
  setShadowOpacity(0.5);
}

void HXGridLayer::setGridRect(const CGRect& rect, bool animated, std::function<void(bool)> completion) {
  gridRect_ = rect;
  if (completion) callback_ = std::move(completion);
  CGPath path = drawGrid();
  if (animated) {
    auto animation = CABasicAnimation::animationWithKeyPath("path");
    animation->setDuration(0.25);
    // The old path has to be read before setPath below overwrites it.
    animation->setFromValue(this->path());
    animation->setToValue(path);
    // Keeps the stopped animation under its key, so that animationDidStop can recognise it by
    // address.
    animation->setRemovedOnCompletion(false);
    animation->setDelegate(selfAs<HXGridLayer>());
    setPath(path);
    addAnimation(animation, kHXGridLayerAnimationKey);
    return;
  }
  setPath(path);
  runCallback(true);
}

void HXGridLayer::runCallback(bool finished) {
  if (!callback_) return;
  // The slot is emptied before the call, so a completion stored by the callback itself is not
  // wiped afterwards.
  auto callback = std::move(callback_);
  callback_ = nullptr;
  callback(finished);
}

void HXGridLayer::animationDidStop(CAAnimation& animation, bool finished) {
  // A replaced or removed animation also reports its stop; ignoring it keeps the completion for
  // the current one.
  if (animationForKey(kHXGridLayerAnimationKey).get() != &animation) return;
  auto self = selfAs<HXGridLayer>();  // the callback may let the layer go
  runCallback(finished);
  removeAnimationForKey(kHXGridLayerAnimationKey);
}

CGPath HXGridLayer::drawGrid() {
  setFillColor(bgColor_);
  setStrokeColor(gridColor_);
  const double x = gridRect_.origin.x, y = gridRect_.origin.y, w = gridRect_.size.width, h = gridRect_.size.height;
  CGPath path;
  if (circle_) {
    CGPathAddArc(path, x + w / 2, y + h / 2, w / 2, 0, 2 * M_PI, true);
    return path;
  }
  for (double lineX : {x, x + w / 3, x + 2 * w / 3, x + w}) CGPathAddLines(path, {{lineX, y}, {lineX, y + h}});
  for (double lineY : {y, y + h / 3, y + 2 * h / 3, y + h}) CGPathAddLines(path, {{x, lineY}, {x + w, lineY}});
  // Corner marks on the frame grown by a point, two 15-point strokes each.
  const double l = x - 1, t = y - 1, r = x + w + 1, b = y + h + 1, m = 15;
  CGPathAddLines(path, {{l, t + m}, {l, t}, {l + m, t}});
  CGPathAddLines(path, {{r - m, t}, {r, t}, {r, t + m}});
  CGPathAddLines(path, {{r, b - m}, {r, b}, {r - m, b}});
  CGPathAddLines(path, {{l + m, b}, {l, b}, {l, b - m}});
  return path;
}
