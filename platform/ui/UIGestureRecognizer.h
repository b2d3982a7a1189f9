#pragma once
// Base of gesture recognizers: turns the touches of its view (and its subviews) into a
// gesture with the platform's states, calls its targets, and takes part in the arbitration
// of UIGestureEnvironment (failure requirements, simultaneous recognition, exclusivity).
// Owned by its view; points to the view, targets and delegate weakly. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/NSObject.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UITouch.h"

class UIGestureRecognizerDelegate;
class UIView;

// UIGestureRecognizerState, as the platform numbers it.
enum class UIGestureRecognizerState : int64_t {
  Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5, Recognized = 3
};

class UIGestureRecognizer : public NSObject {
 public:
  using Action = std::function<void(UIGestureRecognizer&)>;

  // initWithTarget:action:
  template <class T>
  static std::shared_ptr<T> initWithTarget(const std::shared_ptr<NSObject>& target, Action action) {
    auto r = std::make_shared<T>();
    r->addTarget(target, std::move(action));
    return r;
  }
  // The target is held weakly: once it is gone its action is not called. A null target
  // makes the action a plain block.
  void addTarget(const std::shared_ptr<NSObject>& target, Action action);
  void removeTarget(const NSObject* target);

  UIGestureRecognizerState state() const { return state_; }
  std::shared_ptr<UIView> view() const { return view_.lock(); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool v) { cancelsTouchesInView_ = v; }
  std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UIGestureRecognizerDelegate>& d) { delegate_ = d; }
  // This recognizer recognizes only once `other` has failed.
  void requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other);

  // The centroid of its touches, in the view's coordinates (null: the window).
  CGPoint locationInView(const UIView* view) const;
  size_t numberOfTouches() const { return touches_.size(); }
  CGPoint locationOfTouch(size_t index, const UIView* view) const;

  // Every state it entered, in order, since it was made (resets to Possible are not listed).
  const std::vector<UIGestureRecognizerState>& TEST_states() const { return history_; }

  // ---- for subclasses ----
  virtual void touchesBegan(const UITouchList&) {}
  virtual void touchesMoved(const UITouchList&) {}
  virtual void touchesEnded(const UITouchList&) {}
  virtual void touchesCancelled(const UITouchList&);
  // Back to Possible after the gesture is over.
  virtual void reset() {}
  // True while it still waits for more touches (a double tap between its taps).
  virtual bool waitsForMoreTouches() const { return false; }
  // A subclass asks for a state; the environment may turn it into Failed or hold it back.
  void setState(UIGestureRecognizerState state);

 protected:
  const UITouchList& touches() const { return touches_; }
  static CGPoint centroid(const UITouchList& touches);  // window coordinates
  // A one-shot timer on the hand-driven clock; fires only while this recognizer lives.
  uint64_t startTimer(double delay, std::function<void()> fire);
  static void cancelTimer(uint64_t& handle);

 private:
  friend class UIGestureEnvironment;
  friend class UIView;
  void setView(std::weak_ptr<UIView> view) { view_ = std::move(view); }
  void enter(UIGestureRecognizerState state);
  void commitBegin(UIGestureRecognizerState state);
  bool requirementsFailed() const;
  bool anyRequirementRecognized() const;
  void fireActions();
  void resetToPossible();

  struct Target {
    std::weak_ptr<NSObject> object;
    bool hasObject = false;
    Action action;
  };
  std::vector<Target> targets_;
  std::weak_ptr<UIView> view_;
  std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<UIGestureRecognizer>> mustFail_;
  UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
  std::optional<UIGestureRecognizerState> pending_;  // held back until mustFail_ have failed
  std::vector<UIGestureRecognizerState> history_;
  UITouchList touches_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
};
