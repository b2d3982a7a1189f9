/*
 * Turns the distance between two touches into a scale and its rate of change. The scale is base_
 * times the current distance over startSpread_, the distance when the second finger landed. A
 * third finger fails the gesture.
 */
#include "platform/ui/UIPinchGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/TaskScheduler.h"

namespace {
constexpr double kPinchThreshold = 0.05;  // a change of scale before it counts
}

double UIPinchGestureRecognizer::spread() const {
  if (touches().size() < 2) return 0;
  auto a = touches()[0]->locationInView(nullptr), b = touches()[1]->locationInView(nullptr);
  return std::hypot(a.x - b.x, a.y - b.y);
}

void UIPinchGestureRecognizer::setScale(double s) {
  const double raw = startSpread_ > 0 && touches().size() >= 2 ? spread() / startSpread_ : 1;
  // Picks base_ so that base_ * raw equals s now: with the fingers at twice their starting
  // distance, setScale(1) makes it 0.5, and spreading on to three times gives 1.5.
  base_ = raw > 0 ? s / raw : s;
  scale_ = s;
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchList&) {
  if (touches().size() > 2) return setState(UIGestureRecognizerState::Failed);
  if (touches().size() == 2) {
    startSpread_ = spread();
    lastTime_ = TaskScheduler::shared().now();
  }
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchList&) {
  if (touches().size() < 2 || startSpread_ <= 0) return;
  const double now = TaskScheduler::shared().now();
  const double raw = spread() / startSpread_;
  const double next = base_ * raw;
  // Two moves at the same time keep the old velocity, avoiding a division by zero.
  if (now > lastTime_) velocity_ = (next - scale_) / (now - lastTime_);
  lastTime_ = now;
  scale_ = next;
  if (state() == UIGestureRecognizerState::Possible) {
    // Tests the finger movement itself, so a scale set beforehand cannot start the gesture.
    if (std::fabs(raw - 1) > kPinchThreshold) setState(UIGestureRecognizerState::Began);
    return;
  }
  setState(UIGestureRecognizerState::Changed);
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchList&) {
  // Lifting either finger ends the pinch.
  setState(state() == UIGestureRecognizerState::Possible ? UIGestureRecognizerState::Failed
                                                          : UIGestureRecognizerState::Ended);
}

void UIPinchGestureRecognizer::reset() {
  startSpread_ = 0, base_ = 1, scale_ = 1, velocity_ = 0;
}
