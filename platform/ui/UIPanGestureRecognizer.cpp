/*
 * Turns the movement of the touches' centroid into a pan with a translation and a velocity.
 * start_, last_ and velocity_ are kept in window coordinates and converted only when a caller asks
 * for them in a view.
 */
#include "platform/ui/UIPanGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/TaskScheduler.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace {
constexpr double kHysteresis = 10;  // points before a drag counts as a pan
}

// Converts a distance, not a point: mapping both zero and `v` and subtracting cancels the view's
// position. Without a view or a window, `v` comes back unchanged.
CGPoint UIPanGestureRecognizer::inView(CGPoint v, const UIView* view) const {
  auto mine = this->view();
  auto w = mine ? mine->window() : nullptr;
  if (!view || !w) return v;
  auto a = view->convertPointFrom(CGPointZero, w.get()), b = view->convertPointFrom(v, w.get());
  return {b.x - a.x, b.y - a.y};
}

CGPoint UIPanGestureRecognizer::translationInView(const UIView* view) const {
  return inView({last_.x - start_.x, last_.y - start_.y}, view);
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView* view) {
  auto t = inView(translation, view);  // the transform of a view here only scales and turns
  // Moves the start, not the finger: with last_ at 50 and a translation of 0, start_ becomes 50
  // and later moves count from there.
  start_ = {last_.x - t.x, last_.y - t.y};
}

CGPoint UIPanGestureRecognizer::velocityInView(const UIView* view) const { return inView(velocity_, view); }

void UIPanGestureRecognizer::touchesBegan(const UITouchList&) {
  if (int64_t(touches().size()) > maxTouches_) return setState(UIGestureRecognizerState::Failed);
  start_ = last_ = centroid(touches());
  lastTime_ = TaskScheduler::shared().now();
}

void UIPanGestureRecognizer::touchesMoved(const UITouchList&) {
  auto here = centroid(touches());
  const double now = TaskScheduler::shared().now();
  // Two events at the same time would divide by zero, so the earlier velocity stays.
  if (now > lastTime_) velocity_ = {(here.x - last_.x) / (now - lastTime_), (here.y - last_.y) / (now - lastTime_)};
  last_ = here;
  lastTime_ = now;
  if (state() == UIGestureRecognizerState::Possible) {
    if (int64_t(touches().size()) < minTouches_) return;
    // The distance must exceed 10: a move of (6, 8) is exactly 10 and still waits.
    if (std::hypot(here.x - start_.x, here.y - start_.y) > kHysteresis) setState(UIGestureRecognizerState::Began);
    return;
  }
  setState(UIGestureRecognizerState::Changed);
}

void UIPanGestureRecognizer::touchesEnded(const UITouchList& ended) {
  // The pan goes on while other fingers are still down.
  if (ended.size() < touches().size()) return;
  setState(state() == UIGestureRecognizerState::Possible ? UIGestureRecognizerState::Failed
                                                          : UIGestureRecognizerState::Ended);
}

void UIPanGestureRecognizer::reset() {
  start_ = last_ = velocity_ = CGPointZero;
}
