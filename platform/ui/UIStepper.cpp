/*
 * Turns a completed tap into one step down or up, depending on the half it ends in. touchesEnded
 * goes through setValue, which clamps to the bounds, and sends the event itself, so setting the
 * value from code stays silent.
 */
#include "platform/ui/UIStepper.h"

#include <algorithm>

#include "platform/graphics/CGContext.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UITouch.h"

UIStepper::UIStepper() { setFrame({0, 0, 94, 29}); }

void UIStepper::setValue(double value) {
  value = std::clamp(value, minimumValue_, std::max(minimumValue_, maximumValue_));
  if (value == value_) return;
  value_ = value;
  setNeedsDisplay();
}

void UIStepper::setMinimumValue(double value) {
  minimumValue_ = value;
  if (maximumValue_ < value) maximumValue_ = value;
  setValue(value_);
}

void UIStepper::setMaximumValue(double value) {
  maximumValue_ = value;
  if (minimumValue_ > value) minimumValue_ = value;
  setValue(value_);
}

void UIStepper::touchesEnded(const UITouchList& touches) {
  // Read before the base class handles the end of the touch, which may clear tracking.
  const bool wasTracking = isTracking();
  UIControl::touchesEnded(touches);
  if (!wasTracking || touches.empty() || !isEnabled()) return;
  const CGPoint at = touches.front()->locationInView(this);
  if (!pointInside(at)) return;
  const double before = value_;
  setValue(at.x >= bounds().size.width / 2 ? value_ + stepValue_ : value_ - stepValue_);
  // At a maximum of 100, a plus tap on 100 clamps back to 100 and sends nothing; from 99.5 it
  // reaches 100 and does send.
  if (value_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
}

void UIStepper::drawRect(CGContext& context, CGRect) {
  const CGRect b = bounds();
  const UIColor blue = UIColor::systemBlueColor();
  const CGColor tint{blue.red, blue.green, blue.blue, blue.alpha};
  context.strokeRect(b, tint, 1, 4);
  const double midX = b.size.width / 2, midY = b.size.height / 2;
  context.fillRect({midX - 0.5, 4, 1, b.size.height - 8}, tint);
  // At a width of 94 the minus is centred at 23.5 and the plus at 70.5, the middles of the two
  // halves.
  context.fillRect({midX / 2 - 6, midY - 0.5, 12, 1}, tint);
  context.fillRect({midX + midX / 2 - 6, midY - 0.5, 12, 1}, tint);
  context.fillRect({midX + midX / 2 - 0.5, midY - 6, 1, 12}, tint);
}
