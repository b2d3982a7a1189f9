#pragma once
// Recognizes two fingers turning: rotation in radians (clockwise positive) since they came
// down. Continuous. Main thread only.
#include "platform/ui/UIGestureRecognizer.h"

class UIRotationGestureRecognizer : public UIGestureRecognizer {
 public:
  double rotation() const { return rotation_; }
  void setRotation(double r) { offset_ += r - rotation_, rotation_ = r; }

  void touchesBegan(const UITouchList& touches) override;
  void touchesMoved(const UITouchList& touches) override;
  void touchesEnded(const UITouchList& touches) override;
  void reset() override;

 private:
  double angle() const;
  double startAngle_ = 0, offset_ = 0, rotation_ = 0;
  bool started_ = false;
};
