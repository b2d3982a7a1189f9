/*
 * Rebuilds the path only for a different rectangle and applies the colours at that moment, so a
 * colour set later shows with the next change.
 */
#include "editor/video/HXVideoTrimmerGridLayer.h"

#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/UIScreen.h"

HXVideoTrimmerGridLayer::HXVideoTrimmerGridLayer() { setContentsScale(UIScreen::mainScreen().scale()); }

void HXVideoTrimmerGridLayer::setGridRect(const CGRect& rect, bool animated) {
  if (rect == gridRect_) return;
  gridRect_ = rect;
  setFillColor(bgColor_);
  setStrokeColor(gridColor_);
  CGPath path;
  CGPathAddRect(path, rect);
  if (animated) {
    auto animation = CABasicAnimation::animationWithKeyPath("path");
    animation->setDuration(0.25);
    animation->setFromValue(this->path());
    animation->setToValue(path);
    // Set as well as animated, so the layer stays at the target afterwards.
    setPath(path);
    addAnimation(animation, kHXVideoGridLayerAnimationKey);
    return;
  }
  setPath(path);
}
