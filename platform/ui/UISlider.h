#pragma once
// A slider: a value between a minimum and a maximum (0 to 1 by default), held to that
// range. Players set it to show their position; scrubbing reads it. A finger on the track
// moves the value to the point under it, sending ValueChanged on each change; lifting sends
// TouchUpInside or TouchUpOutside as every control does. Main thread only.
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

  void touchesBegan(const UITouchList& touches) override;
  void touchesMoved(const UITouchList& touches) override;
  void drawRect(CGContext& ctx, CGRect rect) override;

 private:
  void follow(const UITouchList& touches);

  float value_ = 0, minimumValue_ = 0, maximumValue_ = 1;
};
