/*
 * Draws a rounded track and, above it, a rounded fill as wide as the progress share: 0.25 of a 150
 * wide bar is 37.5.
 */
#include "platform/ui/UIProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGContext.h"

UIProgressView::UIProgressView() : UIProgressView(CGRectMake(0, 0, 150, 4)) {}

UIProgressView::UIProgressView(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

void UIProgressView::setProgress(double p, bool) {
  // Clamping would let NaN through to the drawing, so values that are not finite count as 0.
  progress_ = std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0;
  setNeedsDisplay();
}

void UIProgressView::drawRect(CGContext& ctx, CGRect) {
  auto b = bounds();
  const double radius = b.size.height / 2;
  ctx.fillRect(b, {track_.red, track_.green, track_.blue, track_.alpha}, radius);
  if (progress_ > 0)
    ctx.fillRect(CGRectMake(0, 0, b.size.width * progress_, b.size.height), {tint_.red, tint_.green, tint_.blue, tint_.alpha},
                 radius);
}
