/*
 * Counts completed taps in taps_: reaching the required number recognizes the gesture, while a
 * long slide, a wrong number of fingers or a late next tap fails it. Between taps a timer runs,
 * which the next touch or reset cancels. start_ stays put through the series, so later taps are
 * measured from the first.
 */
#include "platform/ui/UITapGestureRecognizer.h"

#include <cmath>

namespace {
constexpr double kMovement = 10;      // points a finger may slide during a tap
constexpr double kBetweenTaps = 45;   // points between the taps of a multiple tap
constexpr double kTapWait = 0.35;     // seconds the next tap may take
double distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void UITapGestureRecognizer::touchesBegan(const UITouchList&) {
  cancelTimer(timer_);
  if (touches().size() > size_t(touchesRequired_)) return setState(UIGestureRecognizerState::Failed);
  fingersThisTap_ = std::max(fingersThisTap_, touches().size());
  auto here = centroid(touches());
  if (taps_ == 0 && touches().size() == 1) start_ = here;
  else if (taps_ > 0 && distance(here, start_) > kBetweenTaps) setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesMoved(const UITouchList& touches) {
  for (const auto& t : touches)
    if (distance(t->locationInView(nullptr), start_) > (taps_ ? kBetweenTaps : kMovement))
      return setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesEnded(const UITouchList& ended) {
  if (ended.size() < touches().size()) return;  // fingers still down
  // The peak number of fingers decides, since they need not land together.
  if (fingersThisTap_ != size_t(touchesRequired_)) return setState(UIGestureRecognizerState::Failed);
  fingersThisTap_ = 0;
  if (++taps_ >= tapsRequired_) return setState(UIGestureRecognizerState::Recognized);
  timer_ = startTimer(kTapWait, [this] {
    timer_ = 0;
    setState(UIGestureRecognizerState::Failed);
  });
}

void UITapGestureRecognizer::reset() {
  cancelTimer(timer_);
  taps_ = 0;
  fingersThisTap_ = 0;
}
