#pragma once
// One finger on the screen from down to up: where it is, where it was, and the view it
// began on. Made by the window from the device's samples. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/NSObject.h"
#include "platform/ui/UIGeometry.h"

class UIGestureRecognizer;
class UIView;
class UIWindow;

// UITouchPhase, as the platform numbers it.
enum class UITouchPhase : int64_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

class UITouch : public NSObject {
 public:
  UITouchPhase phase() const { return phase_; }
  double timestamp() const { return timestamp_; }
  int64_t tapCount() const { return tapCount_; }
  std::shared_ptr<UIView> view() const { return view_.lock(); }
  std::shared_ptr<UIWindow> window() const { return window_.lock(); }
  // In the view's bounds coordinates; null means the window.
  CGPoint locationInView(const UIView* view) const;
  CGPoint previousLocationInView(const UIView* view) const;

 private:
  friend class UIWindow;
  friend class UIGestureEnvironment;
  int64_t finger_ = 0;
  UITouchPhase phase_ = UITouchPhase::Began;
  double timestamp_ = 0;
  int64_t tapCount_ = 1;
  CGPoint location_, previous_;  // window coordinates
  std::weak_ptr<UIView> view_;
  std::weak_ptr<UIWindow> window_;
  std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers_;
  bool deliveredToView_ = true;  // false once a recognizer cancelled it for the view
};

using UITouchList = std::vector<std::shared_ptr<UITouch>>;
