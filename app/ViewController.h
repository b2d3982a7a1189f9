/*
 * Stores what the engine sets and gives it back when the system asks: a delegate setter writes a
 * field, and from system 7 on the bar follows once the system queries the controller again. Full
 * screen and the separate hidden mark each make prefersStatusBarHidden answer true, and they are
 * kept apart so that clearing the mark on a rotation leaves full screen in force.
 */
#pragma once
// The root container: hosts the core's views, answers the status-bar, full-screen,
// home-indicator and orientation questions, and sends rotation and memory warnings to the
// engine. Lives for the whole process. Main thread only.
#include <cstdint>

#include "platform/core/engine/QLRCoreDelegate.h"
#include "platform/ui/UIViewController.h"

class ViewController : public UIViewController, public QLRCoreDelegate {
 public:
  ViewController();

  bool showLoadingView() const { return showLoadingView_; }
  void setShowLoadingView(bool v) { showLoadingView_ = v; }
  bool statusBarHiddenNotBecauseOfFullScreen() const { return statusBarHiddenNotBecauseOfFullScreen_; }
  void setStatusBarHiddenNotBecauseOfFullScreen(bool v) { statusBarHiddenNotBecauseOfFullScreen_ = v; }
  bool vn_homeIndicatorAutoHidden() const { return vn_homeIndicatorAutoHidden_; }
  void setVn_homeIndicatorAutoHidden(bool v) { vn_homeIndicatorAutoHidden_ = v; }
  bool isFullScreen() const { return isFullScreen_; }

  // UIViewController
  int64_t supportedInterfaceOrientations() override;
  bool shouldAutorotate() override { return true; }
  bool shouldAutorotateToInterfaceOrientation(int64_t orientation) override;
  void willAnimateRotationToInterfaceOrientation(int64_t orientation, double duration) override;
  void didReceiveMemoryWarning() override;
  bool prefersStatusBarHidden() override;
  int64_t preferredStatusBarUpdateAnimation() override;
  int64_t preferredStatusBarStyle() override { return statusBarStyle_; }
  bool prefersHomeIndicatorAutoHidden() override { return vn_homeIndicatorAutoHidden_; }

  // QLRCoreDelegate
  std::optional<bool> getStatusBarHidden() override;
  std::optional<Done> setStatusBarHidden(bool hidden) override;
  std::optional<int64_t> getStatusBarStyle() override;
  std::optional<Done> setStatusBarStyle(int64_t style) override;
  std::optional<Done> wantsFullScreen(bool fullScreen) override;
  std::optional<Done> setHomeIndicatorAutoHidden(bool hidden) override;

  // Works in two ways: on system 6 it sets the application's bar and resizes the root view in an
  // animation, while from 7 on it requests an appearance update.
  void vn_setStatusBarHidden(bool hidden);

 protected:
  void viewDidLoad() override;

 private:
  bool isFullScreen_ = false;
  int64_t statusBarStyle_ = 0;
  bool showLoadingView_ = false;
  // Raised when a phone turns to landscape outside full screen and cleared when it turns back to
  // portrait. wantsFullScreen leaves it alone.
  bool statusBarHiddenNotBecauseOfFullScreen_ = false;
  bool vn_homeIndicatorAutoHidden_ = false;
};
