#pragma once
// Arbitrates between the gesture recognizers that see the same touches: delivers touches to
// them, holds back those that wait for others to fail, lets one win unless delegates allow
// simultaneous recognition, cancels the winner's touches in views, and resets everyone once
// a touch sequence is over. One per process. Main thread only.
#include <memory>
#include <vector>

#include "platform/ui/UITouch.h"

class UIGestureRecognizer;

class UIGestureEnvironment {
 public:
  static UIGestureEnvironment& shared();

  // New touches bring the recognizers of their views into play.
  void addTouches(const UITouchList& began);
  void deliver(UITouchPhase phase, const UITouchList& touches);
  // After a delivery, or a timer-driven change, with no finger down: finishes the sequence.
  void settle();
  void setActiveTouches(size_t count) { activeTouches_ = count; }

  // Called by recognizers.
  void didBegin(UIGestureRecognizer& winner);
  void didFail(UIGestureRecognizer& loser);
  bool canBegin(UIGestureRecognizer& candidate) const;
  // Whether `recognizer` takes part in the touch sequence under way.
  bool isInPlay(const UIGestureRecognizer& recognizer) const;

  void TEST_reset();

 private:
  std::vector<std::shared_ptr<UIGestureRecognizer>> live() const;
  static bool simultaneous(UIGestureRecognizer& a, UIGestureRecognizer& b);

  std::vector<std::weak_ptr<UIGestureRecognizer>> arena_;
  size_t activeTouches_ = 0;
  int delivering_ = 0;
};
