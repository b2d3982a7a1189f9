#pragma once
// A slider: a value between a minimum and a maximum (0 to 1 by default), held to that
// range. Players set it to show their position; scrubbing reads it. Main thread only.
#include "platform/ui/UIControl.h"

class UISlider : public UIControl {
 public:
  using UIControl::UIControl;

  float value() const { return value_; }
  void setValue(float value);
  float minimumValue() const { return minimumValue_; }
  void setMinimumValue(float value);
  float maximumValue() const { return maximumValue_; }
  void setMaximumValue(float value);

 private:
  float value_ = 0, minimumValue_ = 0, maximumValue_ = 1;
};
