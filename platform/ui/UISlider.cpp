/*
 * Maps a bounded value to a thumb position and back again. follow and drawRect share the same
 * travel, the width less one thumb, so the drawn thumb's centre matches the finger within that
 * travel. Values pass through setValue, which clamps them and asks for a redraw on a change, while
 * follow alone sends ValueChanged.
 */
#include "platform/ui/UISlider.h"

#include <algorithm>

#include "platform/graphics/CGContext.h"
#include "platform/ui/UITouch.h"

namespace {
constexpr double kTrackHeight = 2;
constexpr double kThumbDiameter = 28;
}  // namespace

void UISlider::setValue(float value) {
  // std::clamp is undefined when its upper bound is below its lower one; the inner max rules that
  // out.
  const float held = std::clamp(value, minimumValue_, std::max(minimumValue_, maximumValue_));
  if (held == value_) return;
  value_ = held;
  setNeedsDisplay();
}

void UISlider::setMinimumValue(float value) {
  minimumValue_ = value;
  // A minimum above the maximum pushes the maximum up: with 0 to 1, a minimum of 2 makes both
  // bounds 2, and the last line then moves the value to 2.
  if (maximumValue_ < value) maximumValue_ = value;
  setValue(value_);
}

void UISlider::setMaximumValue(float value) {
  maximumValue_ = value;
  if (minimumValue_ > value) minimumValue_ = value;
  setValue(value_);
}

void UISlider::touchesBegan(const UITouchList& touches) {
  UIControl::touchesBegan(touches);
  if (isTracking()) follow(touches);
}

void UISlider::touchesMoved(const UITouchList& touches) {
  UIControl::touchesMoved(touches);
  if (isTracking()) follow(touches);
}

// The thumb's centre travels between half a thumb from each end of the track.
void UISlider::follow(const UITouchList& touches) {
  if (touches.empty()) return;
  const double travel = bounds().size.width - kThumbDiameter;
  if (travel <= 0) return;
  const double x = touches.front()->locationInView(this).x - kThumbDiameter / 2;
  // With a width of 228 the travel is 200, so a finger at x 64 gives (64 - 14) / 200, a share of
  // 0.25.
  const double share = std::clamp(x / travel, 0.0, 1.0);
  const float before = value_;
  setValue(float(minimumValue_ + share * (maximumValue_ - minimumValue_)));
  if (value_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISlider::drawRect(CGContext& ctx, CGRect) {
  const CGRect b = bounds();
  const double travel = std::max(0.0, b.size.width - kThumbDiameter);
  const double range = maximumValue_ - minimumValue_;
  // An empty range puts the thumb at the left end instead of dividing by zero.
  const double share = range > 0 ? (value_ - minimumValue_) / range : 0;
  const double thumbX = kThumbDiameter / 2 + travel * share;
  const double midY = b.size.height / 2;
  ctx.fillRect(CGRectMake(0, midY - kTrackHeight / 2, b.size.width, kTrackHeight), {0.6, 0.6, 0.6, 1}, kTrackHeight / 2);
  ctx.fillRect(CGRectMake(0, midY - kTrackHeight / 2, thumbX, kTrackHeight), {0, 0.478, 1, 1}, kTrackHeight / 2);
  ctx.fillRect(CGRectMake(thumbX - kThumbDiameter / 2, midY - kThumbDiameter / 2, kThumbDiameter, kThumbDiameter),
               {1, 1, 1, 1}, kThumbDiameter / 2);
}
