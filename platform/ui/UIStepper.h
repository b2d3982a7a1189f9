#pragma once
// A control of two halves, minus on the left and plus on the right: a tap on a half moves
// the value one step within the bounds and sends value-changed. Main thread only.
#include "platform/ui/UIControl.h"

class UIStepper : public UIControl {
 public:
  UIStepper();

  double value() const { return value_; }
  // Clamped to the bounds; sends nothing.
  void setValue(double value);
  double minimumValue() const { return minimumValue_; }
  void setMinimumValue(double value);
  double maximumValue() const { return maximumValue_; }
  void setMaximumValue(double value);
  double stepValue() const { return stepValue_; }
  void setStepValue(double value) { if (value > 0) stepValue_ = value; }

  CGSize sizeThatFits(CGSize) const override { return {94, 29}; }
  void touchesEnded(const UITouchList& touches) override;
  void drawRect(CGContext& context, CGRect rect) override;

 private:
  double value_ = 0;
  double minimumValue_ = 0;
  double maximumValue_ = 100;
  double stepValue_ = 1;
};
