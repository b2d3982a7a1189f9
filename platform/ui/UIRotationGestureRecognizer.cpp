/*
 * Tracks the angle of the line between the first two touches and reports how far it has turned
 * since the second finger came down, while a third finger fails the gesture.
 */
#include "platform/ui/UIRotationGestureRecognizer.h"

#include <cmath>

namespace {
constexpr double kRotationThreshold = 0.05;  // radians before it counts
}

double UIRotationGestureRecognizer::angle() const {
  auto a = touches()[0]->locationInView(nullptr), b = touches()[1]->locationInView(nullptr);
  return std::atan2(b.y - a.y, b.x - a.x);
}

void UIRotationGestureRecognizer::touchesBegan(const UITouchList&) {
  if (touches().size() > 2) return setState(UIGestureRecognizerState::Failed);
  if (touches().size() == 2) startAngle_ = angle(), started_ = true;
}

void UIRotationGestureRecognizer::touchesMoved(const UITouchList&) {
  if (!started_ || touches().size() < 2) return;
  // Wrapping to half a turn either way takes out the jump in atan2's result: going from 3.1 to
  // -3.1 reads as 0.08, not -6.2.
  double turn = std::remainder(angle() - startAngle_, 2 * M_PI);
  rotation_ = offset_ + turn;
  if (state() == UIGestureRecognizerState::Possible) {
    if (std::fabs(turn) > kRotationThreshold) setState(UIGestureRecognizerState::Began);
    return;
  }
  setState(UIGestureRecognizerState::Changed);
}

void UIRotationGestureRecognizer::touchesEnded(const UITouchList&) {
  // Fingers lifted before the threshold was passed fail the gesture.
  setState(state() == UIGestureRecognizerState::Possible ? UIGestureRecognizerState::Failed
                                                          : UIGestureRecognizerState::Ended);
}

void UIRotationGestureRecognizer::reset() { startAngle_ = offset_ = rotation_ = 0, started_ = false; }
