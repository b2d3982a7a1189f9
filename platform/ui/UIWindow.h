#pragma once
// A window: the root of a view tree, holding its root controller strongly. It receives the
// device's touches (screen points), hit-tests them, feeds the gesture recognizers and the
// touched views, and runs the layout pass of its tree on the next main-queue turn.
// Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Touchscreen.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

inline constexpr double UIWindowLevelNormal = 0;
inline constexpr double UIWindowLevelStatusBar = 1000;
inline constexpr double UIWindowLevelAlert = 2000;

class UIWindow : public UIView {
 public:
  UIWindow();
  explicit UIWindow(const CGRect& frame);

  std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_; }
  void setRootViewController(std::shared_ptr<UIViewController> vc);
  // The app's end: the window lets go of what it shows, with no appearance calls: what its
  // root controller presents, the root controller and every view in it; then it hides.
  void tearDown();
  void makeKeyAndVisible();
  bool isKeyWindow() const;
  // A window shown (not hidden) takes part in touches and snapshots, key or not.
  void setHidden(bool hidden) override;
  double windowLevel() const { return windowLevel_; }
  void setWindowLevel(double level) { windowLevel_ = level; }

  // The unsafe areas of the screen (status bar, notch, home indicator) over this window, from
  // the device profile and the interface orientation.
  UIEdgeInsets windowSafeAreaInsets() const;

  // Touch samples from the device, in screen points. Fingers that come down elsewhere
  // (no view of this window under them) are ignored.
  void sendEvent(const std::vector<TouchSample>& samples);
  // Whether a view of this window is under the screen point.
  bool wantsTouchAt(CGPoint screenPoint);
  CGPoint convertFromScreen(CGPoint p) const { return fromSuperview(p); }
  CGPoint convertToScreen(CGPoint p) const { return toSuperview(p); }

  // The frontmost visible view that shows `title`, or null.
  std::shared_ptr<UIView> findViewWithTitle(const std::string& title);

  // Coalesces layout requests of the tree into one pass on the next main-queue turn.
  void scheduleLayoutPass();

 private:
  std::shared_ptr<UIViewController> rootViewController_;
  double windowLevel_ = UIWindowLevelNormal;
  bool layoutScheduled_ = false;
  std::map<int64_t, std::shared_ptr<UITouch>> touches_;  // fingers down, by finger
  double lastTapTime_ = -1;
  CGPoint lastTapPoint_;
  int64_t lastTapCount_ = 0;
};
