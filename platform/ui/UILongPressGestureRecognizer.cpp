/*
 * Starts a timer once the required touches are down and begins when it fires, provided the state
 * is still Possible. Straying too far or lifting before then cancels the timer and fails.
 */
#include "platform/ui/UILongPressGestureRecognizer.h"

#include <cmath>

void UILongPressGestureRecognizer::touchesBegan(const UITouchList&) {
  if (touches().size() > size_t(touchesRequired_)) return setState(UIGestureRecognizerState::Failed);
  if (touches().size() < size_t(touchesRequired_)) return;
  start_ = centroid(touches());
  cancelTimer(timer_);
  timer_ = startTimer(minimumPressDuration_, [this] {
    // The timer is spent, so its id is cleared before the state changes and later cancels don't
    // name it.
    timer_ = 0;
    if (state() == UIGestureRecognizerState::Possible) setState(UIGestureRecognizerState::Began);
  });
}

void UILongPressGestureRecognizer::touchesMoved(const UITouchList&) {
  if (state() == UIGestureRecognizerState::Possible) {
    auto here = centroid(touches());
    // Measured in a straight line from the starting centroid: 6 across and 8 down is 10, which the
    // default of 10 still allows.
    if (std::hypot(here.x - start_.x, here.y - start_.y) > allowableMovement_) {
      cancelTimer(timer_);
      setState(UIGestureRecognizerState::Failed);
    }
    return;
  }
  // Once begun, movement of any distance counts as a change.
  setState(UIGestureRecognizerState::Changed);
}

void UILongPressGestureRecognizer::touchesEnded(const UITouchList&) {
  cancelTimer(timer_);
  setState(state() == UIGestureRecognizerState::Possible ? UIGestureRecognizerState::Failed
                                                          : UIGestureRecognizerState::Ended);
}

void UILongPressGestureRecognizer::reset() { cancelTimer(timer_); }
