/*
 * Builds a two-part path, the bounds plus the clear area, and fills it by the even-odd rule so
 * that only the part outside the clear area is coloured. The paths use the bounds at the time of
 * the call, so the frame must be set before setMaskRect.
 */
#include "editor/photo/views/HXGridMaskLayer.h"

#include <cmath>

#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/UIScreen.h"

HXGridMaskLayer::HXGridMaskLayer() { setContentsScale(UIScreen::mainScreen().scale()); }

CGColor HXGridMaskLayer::maskColor() const {
  auto c = fillColor().value_or(UIColor::clearColor());
  return {c.red, c.green, c.blue, c.alpha};
}

void HXGridMaskLayer::setMaskColor(const CGColor& color) {
  setFillColor(UIColor::colorWithRed(color.red, color.green, color.blue, color.alpha));
  setFillRule(kCAFillRuleEvenOdd);
}

void HXGridMaskLayer::setMaskRect(const CGRect& rect, bool animated) {
  maskRect_ = rect;
  CGPath path = rect == CGRectZero ? newDrawClearGrid() : newDrawGrid();
  // Ends a fade still running, so an unanimated change shows at full opacity at once.
  removeAnimationForKey(kHXGridMaskLayerAnimationKey);
  if (animated) {
    auto animation = CABasicAnimation::animationWithKeyPath("opacity");
    animation->setFromValue(0.0);
    animation->setToValue(1.0);
    animation->setDuration(0.25);
    setPath(path);
    addAnimation(animation, kHXGridMaskLayerAnimationKey);
    return;
  }
  setPath(path);
}

// A point outside the clear area lies in one shape and is filled; a point inside lies in two and
// is not.
CGPath HXGridMaskLayer::newDrawGrid() const {
  CGPath path;
  CGPathAddRect(path, bounds());
  const auto& r = maskRect_;
  if (circle_)
    CGPathAddArc(path, CGRectGetMidX(r), CGRectGetMidY(r), r.size.width / 2, 0, 2 * M_PI, false);
  else
    CGPathAddRect(path, r);
  return path;
}

CGPath HXGridMaskLayer::newDrawClearGrid() const {
  CGPath path;
  CGPathAddRect(path, bounds());
  CGPathAddRect(path, bounds());
  return path;
}
