#pragma once
// A screen's controller: owns its view, loaded on first use. Anything pointing back up
// (navigation controller, presenting controller) is weak. Main thread only.
#include <cstdint>
#include <memory>

#include "platform/ui/UIResponder.h"
#include "platform/ui/UIView.h"

class UINavigationController;

class UIViewController : public UIResponder {
 public:
  std::shared_ptr<UIView> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  std::shared_ptr<UINavigationController> navigationController() const { return navigationController_.lock(); }
  std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
  void setPresentedViewController(std::shared_ptr<UIViewController> vc) { presented_ = std::move(vc); }

  virtual int64_t supportedInterfaceOrientations();
  virtual bool shouldAutorotate() { return true; }
  virtual bool shouldAutorotateToInterfaceOrientation(int64_t orientation);
  virtual bool prefersStatusBarHidden() { return false; }
  virtual int64_t preferredStatusBarStyle();
  virtual int64_t preferredStatusBarUpdateAnimation();
  virtual bool prefersHomeIndicatorAutoHidden() { return false; }
  virtual void willAnimateRotationToInterfaceOrientation(int64_t, double) {}
  virtual void didReceiveMemoryWarning() {}

  // Controllers answer the appearance-update request from system version 7 on.
  bool respondsToStatusBarAppearanceUpdate() const;
  void setNeedsStatusBarAppearanceUpdate();
  int statusBarAppearanceUpdates() const { return statusBarAppearanceUpdates_; }
  void setNeedsUpdateOfHomeIndicatorAutoHidden() { ++homeIndicatorUpdates_; }
  int homeIndicatorUpdates() const { return homeIndicatorUpdates_; }

  bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool v) { adjustsScrollViewInsets_ = v; }

 protected:
  virtual void loadView();
  virtual void viewDidLoad() {}
  void setView(std::shared_ptr<UIView> view) { view_ = std::move(view); }

 private:
  friend class UINavigationController;
  std::shared_ptr<UIView> view_;
  std::weak_ptr<UINavigationController> navigationController_;
  std::shared_ptr<UIViewController> presented_;
  int statusBarAppearanceUpdates_ = 0;
  int homeIndicatorUpdates_ = 0;
  bool adjustsScrollViewInsets_ = true;
};
