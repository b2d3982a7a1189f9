#pragma once
// Recognizes fingers dragging: begins once they have moved past a small distance, changes as
// they move, ends when they lift. Continuous. Main thread only.
#include "platform/ui/UIGestureRecognizer.h"

class UIPanGestureRecognizer : public UIGestureRecognizer {
 public:
  int64_t minimumNumberOfTouches() const { return minTouches_; }
  void setMinimumNumberOfTouches(int64_t n) { minTouches_ = n < 1 ? 1 : n; }
  int64_t maximumNumberOfTouches() const { return maxTouches_; }
  void setMaximumNumberOfTouches(int64_t n) { maxTouches_ = n; }

  // How far the fingers moved since they came down (or since setTranslation), in the
  // view's coordinate directions; velocity in points per second.
  CGPoint translationInView(const UIView* view) const;
  void setTranslation(CGPoint translation, const UIView* view);
  CGPoint velocityInView(const UIView* view) const;

  void touchesBegan(const UITouchList& touches) override;
  void touchesMoved(const UITouchList& touches) override;
  void touchesEnded(const UITouchList& touches) override;
  void reset() override;

 private:
  CGPoint inView(CGPoint windowVector, const UIView* view) const;
  int64_t minTouches_ = 1;
  int64_t maxTouches_ = 1 << 30;
  CGPoint start_, last_, velocity_;  // window coordinates
  double lastTime_ = 0;
};
