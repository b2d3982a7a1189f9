/*
 * Runs one touch sequence at a time over arena_, the weak list of recognizers taking part.
 * addTouches fills it by walking up from each hit view, and must precede deliver, which matches
 * touches to recognizers through the links made there. Recognizers report back through didBegin
 * and didFail, which fail rivals and release those held back. Once no finger is down and nothing
 * is pending or waiting, settle empties the arena and resets its recognizers.
 */
#include "platform/ui/UIGestureEnvironment.h"

#include <algorithm>

#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIGestureRecognizerDelegate.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIView.h"

using State = UIGestureRecognizerState;

namespace {
bool isFinal(State s) { return s == State::Ended || s == State::Cancelled || s == State::Failed; }
}  // namespace

UIGestureEnvironment& UIGestureEnvironment::shared() {
  static UIGestureEnvironment env;
  return env;
}

// The strong references keep recognizers alive while callers run callbacks, and the separate list
// lets arena_ change during their loops.
std::vector<std::shared_ptr<UIGestureRecognizer>> UIGestureEnvironment::live() const {
  std::vector<std::shared_ptr<UIGestureRecognizer>> out;
  for (const auto& w : arena_)
    if (auto r = w.lock()) out.push_back(std::move(r));
  return out;
}

void UIGestureEnvironment::addTouches(const UITouchList& began) {
  VEXO_DCHECK_MAIN_THREAD();
  for (const auto& touch : began) {
    auto hit = touch->view();
    auto control = std::dynamic_pointer_cast<UIControl>(hit);
    for (auto v = hit; v; v = v->superview()) {
      for (const auto& r : v->gestureRecognizers()) {
        // A recognizer that has finished takes no new touches until settle resets it.
        if (!r->isEnabled() || isFinal(r->state())) continue;
        // A control keeps single taps on it from the tap recognizers of the views around it.
        if (control && control->isEnabled() && v != hit)
          if (auto tap = std::dynamic_pointer_cast<UITapGestureRecognizer>(r);
              tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1)
            continue;
        // A delegate that does not implement this question counts as accepting the touch.
        if (auto d = r->delegate(); d && !d->gestureRecognizer(*r, *touch).value_or(true)) continue;
        touch->recognizers_.push_back(r);
        // Several fingers can reach the same recognizer, which must still appear in the arena
        // once.
        bool known = std::any_of(arena_.begin(), arena_.end(), [&](const auto& w) { return w.lock() == r; });
        if (!known) arena_.push_back(r);
      }
    }
  }
  // Recognizers still waiting from an earlier sequence fail when the new touches pass them by.
  for (const auto& r : live()) {
    // For example, a double tap waiting for its second tap fails when that touch lands elsewhere,
    // which releases a single tap held back by it.
    if (r->state() != State::Possible || !r->waitsForMoreTouches()) continue;
    bool reached = std::any_of(began.begin(), began.end(), [&](const auto& t) {
      return std::any_of(t->recognizers_.begin(), t->recognizers_.end(), [&](const auto& w) { return w.lock() == r; });
    });
    if (!reached) r->setState(State::Failed);
  }
}

void UIGestureEnvironment::deliver(UITouchPhase phase, const UITouchList& touches) {
  VEXO_DCHECK_MAIN_THREAD();
  // Each setState ends in settle(); the counter stops that call from resetting recognizers while
  // this loop is still handing out touches.
  ++delivering_;
  for (const auto& r : live()) {
    UITouchList mine;
    for (const auto& t : touches)
      if (std::any_of(t->recognizers_.begin(), t->recognizers_.end(), [&](const auto& w) { return w.lock() == r; }))
        mine.push_back(t);
    if (mine.empty()) continue;
    auto& tracked = r->touches_;
    // Touches are tracked before touchesBegan runs, so a location asked for there already includes
    // them.
    if (phase == UITouchPhase::Began) tracked.insert(tracked.end(), mine.begin(), mine.end());
    if (r->isEnabled() && !isFinal(r->state())) {
      switch (phase) {
        case UITouchPhase::Began: r->touchesBegan(mine); break;
        case UITouchPhase::Moved:
        case UITouchPhase::Stationary: r->touchesMoved(mine); break;
        case UITouchPhase::Ended: r->touchesEnded(mine); break;
        case UITouchPhase::Cancelled: r->touchesCancelled(mine); break;
      }
    }
    // Lifted touches are removed only after the handler, so an action fired from touchesEnded can
    // still ask where they were.
    if (phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled)
      tracked.erase(std::remove_if(tracked.begin(), tracked.end(),
                                   [&](const auto& t) { return std::find(mine.begin(), mine.end(), t) != mine.end(); }),
                    tracked.end());
  }
  --delivering_;
}

bool UIGestureEnvironment::simultaneous(UIGestureRecognizer& a, UIGestureRecognizer& b) {
  auto da = a.delegate(), db = b.delegate();
  // One consenting delegate is enough, and each is asked with its own recognizer first; no answer
  // counts as a refusal.
  return (da && da->gestureRecognizer(a, b).value_or(false)) || (db && db->gestureRecognizer(b, a).value_or(false));
}

bool UIGestureEnvironment::canBegin(UIGestureRecognizer& candidate) const {
  for (const auto& r : live()) {
    if (r.get() == &candidate) continue;
    auto s = r->state();
    // Ended counts as well, so a recognized tap keeps blocking others until the sequence is reset.
    if ((s == State::Began || s == State::Changed || s == State::Ended) && !simultaneous(candidate, *r))
      return false;
  }
  return true;
}

void UIGestureEnvironment::didBegin(UIGestureRecognizer& winner) {
  for (const auto& r : live()) {
    if (r.get() == &winner || r->state() != State::Possible || simultaneous(winner, *r)) continue;
    r->pending_.reset();
    // setState would finish with settle(), which with no finger down could reset the winner before
    // its actions have fired, so the state is entered directly.
    r->enter(State::Failed);
    didFail(*r);
  }
  if (!winner.cancelsTouchesInView()) return;
  // The loop runs over a copy because touchesCancelled may change the winner's touches. Clearing
  // deliveredToView_ first means a view is told of the cancel once per touch.
  for (const auto& t : UITouchList(winner.touches_)) {
    if (!t->deliveredToView_) continue;
    t->deliveredToView_ = false;
    if (auto v = t->view()) v->touchesCancelled({t});
  }
}

// The loser must already be in Failed, since requirementsFailed() reads its state. A single tap
// held with pending Ended commits here once the double tap it waits for has failed, provided its
// other requirements are met too.
void UIGestureEnvironment::didFail(UIGestureRecognizer& loser) {
  for (const auto& r : live()) {
    if (!r->pending_ || r->state() != State::Possible) continue;
    bool waitsOnLoser = std::any_of(r->mustFail_.begin(), r->mustFail_.end(),
                                    [&](const auto& w) { return w.lock().get() == &loser; });
    if (!waitsOnLoser || !r->requirementsFailed()) continue;
    auto state = *r->pending_;
    r->pending_.reset();
    r->commitBegin(state);
  }
}

void UIGestureEnvironment::settle() {
  if (delivering_ || activeTouches_ > 0) return;
  auto all = live();
  // Failing the undecided recognizers can commit pending ones through didFail, so whether anything
  // is still open is checked only afterwards.
  for (const auto& r : all)
    if (r->state() == State::Possible && !r->pending_ && !r->waitsForMoreTouches()) {
      r->enter(State::Failed);
      didFail(*r);
    }
  for (const auto& r : all)
    if (r->pending_ || (r->state() == State::Possible && r->waitsForMoreTouches())) return;
  // The arena is emptied before the resets, so a settle() reached from a reset() hook finds
  // nothing to do; `all` keeps the recognizers alive meanwhile.
  arena_.clear();
  for (const auto& r : all) r->resetToPossible();
}

bool UIGestureEnvironment::isInPlay(const UIGestureRecognizer& recognizer) const {
  return std::any_of(arena_.begin(), arena_.end(), [&](const auto& w) { return w.lock().get() == &recognizer; });
}

void UIGestureEnvironment::TEST_reset() {
  for (const auto& r : live()) r->resetToPossible();
  arena_.clear();
  activeTouches_ = 0;
  delivering_ = 0;
}
