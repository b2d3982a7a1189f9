#pragma once
// Recognizes two fingers moving apart or together: scale is their distance against where
// they started. Continuous. Main thread only.
#include "platform/ui/UIGestureRecognizer.h"

class UIPinchGestureRecognizer : public UIGestureRecognizer {
 public:
  double scale() const { return scale_; }
  // Later movement goes on from this scale.
  void setScale(double s);
  double velocity() const { return velocity_; }

  void touchesBegan(const UITouchList& touches) override;
  void touchesMoved(const UITouchList& touches) override;
  void touchesEnded(const UITouchList& touches) override;
  void reset() override;

 private:
  double spread() const;
  double startSpread_ = 0, base_ = 1, scale_ = 1, velocity_ = 0, lastTime_ = 0;
};
