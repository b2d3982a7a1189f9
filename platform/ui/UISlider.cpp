#include "platform/ui/UISlider.h"

#include <algorithm>

void UISlider::setValue(float value) {
  const float held = std::clamp(value, minimumValue_, std::max(minimumValue_, maximumValue_));
  if (held == value_) return;
  value_ = held;
  setNeedsDisplay();
}

void UISlider::setMinimumValue(float value) {
  minimumValue_ = value;
  if (maximumValue_ < value) maximumValue_ = value;
  setValue(value_);
}

void UISlider::setMaximumValue(float value) {
  maximumValue_ = value;
  if (minimumValue_ > value) minimumValue_ = value;
  setValue(value_);
}
