/*
 * Implements the recognizer state machine. Changes are requested through setState, which ignores
 * or converts those that do not fit the current state; a first recognition goes on to commitBegin,
 * which starts it, fails it or parks it in pending_ until the recognizers it depends on have
 * failed. The shared UIGestureEnvironment judges rivals and is asked to settle after every
 * request. Only resetToPossible leads back to Possible.
 */
#include "platform/ui/UIGestureRecognizer.h"

#include <algorithm>

#include "platform/foundation/TaskScheduler.h"
#include "platform/ui/UIGestureEnvironment.h"
#include "platform/ui/UIGestureRecognizerDelegate.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

using State = UIGestureRecognizerState;

void UIGestureRecognizer::addTarget(const std::shared_ptr<NSObject>& target, Action action) {
  if (!action) return;
  // The flag tells an action registered without an object, which always runs, from one whose
  // object has since died, which is skipped.
  targets_.push_back({target, target != nullptr, std::move(action)});
}

void UIGestureRecognizer::removeTarget(const NSObject* target) {
  // A null target removes every entry.
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [&](const Target& t) { return !target || t.object.lock().get() == target; }),
                 targets_.end());
}

void UIGestureRecognizer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) {
    // An active gesture is cancelled so that its targets hear of the end, whereas one not yet
    // recognized fails without firing actions.
    if (state_ == State::Began || state_ == State::Changed) setState(State::Cancelled);
    // An idle recognizer stays possible: nothing would reset it once it failed outside a sequence.
    else if (state_ == State::Possible && UIGestureEnvironment::shared().isInPlay(*this)) setState(State::Failed);
  }
}

void UIGestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other) {
  // Requiring itself to fail would hold a recognizer back for good, so that request is dropped.
  if (other && other.get() != this) mustFail_.push_back(other);
}

// Averages the touch positions: (0, 0) and (10, 20) give (5, 10). An empty list skips the division
// and gives the zero point.
CGPoint UIGestureRecognizer::centroid(const UITouchList& touches) {
  CGPoint sum;
  for (const auto& t : touches) {
    sum.x += t->locationInView(nullptr).x;
    sum.y += t->locationInView(nullptr).y;
  }
  if (!touches.empty()) sum.x /= double(touches.size()), sum.y /= double(touches.size());
  return sum;
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
  auto c = centroid(touches_);
  auto v = view_.lock();
  auto w = v ? v->window() : nullptr;
  // Without a view or a window to convert through, the centroid is returned unconverted.
  if (!view || !w) return c;
  return view->convertPointFrom(c, w.get());
}

CGPoint UIGestureRecognizer::locationOfTouch(size_t index, const UIView* view) const {
  if (index >= touches_.size()) return CGPointZero;
  return touches_[index]->locationInView(view);
}

void UIGestureRecognizer::touchesCancelled(const UITouchList&) {
  setState(state_ == State::Possible ? State::Failed : State::Cancelled);
}

uint64_t UIGestureRecognizer::startTimer(double delay, std::function<void()> fire) {
  auto& scheduler = TaskScheduler::shared();
  // The weak capture lets a recognizer die while its timer is pending, and the lock keeps it alive
  // while fire runs.
  return scheduler.scheduleAt(scheduler.now() + delay, [weak = weakAs<UIGestureRecognizer>(), fire = std::move(fire)] {
    if (auto self = weak.lock()) fire();
  });
}

void UIGestureRecognizer::cancelTimer(uint64_t& handle) {
  if (handle) TaskScheduler::shared().cancel(handle);
  // Zero stands for no timer, so cancelling twice is harmless.
  handle = 0;
}

// Records the state and nothing more; firing actions, telling the environment and settling are
// left to the caller.
void UIGestureRecognizer::enter(State state) {
  state_ = state;
  history_.push_back(state);
}

bool UIGestureRecognizer::requirementsFailed() const {
  for (const auto& w : mustFail_) {
    auto other = w.lock();
    // A requirement that no longer exists counts as failed, otherwise this recognizer would wait
    // forever.
    if (!other || other->state_ == State::Failed) continue;
    // A recognizer that does not see these touches cannot hold this one back.
    if (other->state_ == State::Possible && other->touches_.empty() && !other->waitsForMoreTouches()) continue;
    return false;
  }
  return true;
}

bool UIGestureRecognizer::anyRequirementRecognized() const {
  return std::any_of(mustFail_.begin(), mustFail_.end(), [](const auto& w) {
    auto o = w.lock();
    return o && (o->state_ == State::Began || o->state_ == State::Changed || o->state_ == State::Ended);
  });
}

void UIGestureRecognizer::commitBegin(State state) {
  auto self = selfAs<UIGestureRecognizer>();  // actions may drop the last reference
  auto& env = UIGestureEnvironment::shared();
  auto d = delegate();
  auto v = view();
  // Both the delegate and the view can veto; a delegate without an answer agrees.
  bool allowed = (!d || d->gestureRecognizerShouldBegin(*this).value_or(true)) && (!v || v->gestureRecognizerShouldBegin(*this));
  if (!allowed || anyRequirementRecognized() || !env.canBegin(*this)) {
    pending_.reset();
    enter(State::Failed);
    env.didFail(*this);
    return;
  }
  if (!requirementsFailed()) {
    // state_ stays Possible while the recognition is held. didFail calls commitBegin again later,
    // so the delegate and the rivals are consulted a second time.
    pending_ = state;
    return;
  }
  pending_.reset();
  enter(state);
  // Rivals fail and views lose their touches before the actions run, so an action sees the outcome
  // already decided.
  env.didBegin(*this);
  fireActions();
}

void UIGestureRecognizer::setState(State state) {
  auto self = selfAs<UIGestureRecognizer>();
  auto& env = UIGestureEnvironment::shared();
  const bool active = state_ == State::Began || state_ == State::Changed;
  switch (state) {
    case State::Began:
      if (state_ == State::Possible && !pending_) commitBegin(State::Began);
      break;
    case State::Ended:
      if (state_ == State::Possible) {
        // The gesture finished while held back: a pending Began becomes Ended, and the later
        // commit goes straight to Ended.
        if (pending_) pending_ = State::Ended;
        else commitBegin(State::Ended);
      } else if (active) {
        enter(State::Ended);
        fireActions();
      }
      break;
    case State::Changed:
      if (active) {
        enter(State::Changed);
        fireActions();
      }
      break;
    case State::Cancelled:
      if (active) {
        enter(State::Cancelled);
        fireActions();
      } else if (state_ == State::Possible) {
        // A gesture that never began cannot be cancelled, so the request becomes Failed; the
        // Failed case does the reverse for an active one.
        setState(State::Failed);
      }
      break;
    case State::Failed:
      if (state_ == State::Possible) {
        pending_.reset();
        enter(State::Failed);
        env.didFail(*this);
      } else if (active) {
        setState(State::Cancelled);
      }
      break;
    case State::Possible: break;
  }
  // This does nothing during a delivery or with fingers down, but lets a change made by a timer
  // finish the sequence.
  env.settle();
}

void UIGestureRecognizer::fireActions() {
  auto self = selfAs<UIGestureRecognizer>();
  // An action may add or remove targets, so the loop works on a copy; `keep` holds the target
  // alive for the length of its action.
  auto targets = targets_;
  for (auto& t : targets) {
    std::shared_ptr<NSObject> keep = t.object.lock();
    if (t.hasObject && !keep) continue;
    t.action(*this);
  }
}

void UIGestureRecognizer::resetToPossible() {
  state_ = State::Possible;
  pending_.reset();
  touches_.clear();
  // The hook runs last, so an override starts from cleared state and touches.
  reset();
}
