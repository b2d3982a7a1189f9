#pragma once
// The base controller of the media editors: holds the editor in one interface orientation,
// hides the status bar on phones with a bottom inset, lifts the key window above the status
// bar while it shows, keeps a page sheet from being swiped away on phones, carries the two
// accent colours the editors hand their bars, and offers a blocking progress HUD and drop-in
// notices. Sets the shared brush cache's limit when made and frees the cache when it goes
// away. Main thread only; must sit in a navigation controller.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIColor.h"
#include "platform/ui/UIViewController.h"

class UIActivityIndicatorView;
class UIButton;
class UILabel;
class UIProgressView;

class HXBaseEditingController : public UIViewController {
 public:
  // init: portrait (1).
  static std::shared_ptr<HXBaseEditingController> init() { return initWithOrientation(1); }
  static std::shared_ptr<HXBaseEditingController> initWithOrientation(int64_t orientation);
  ~HXBaseEditingController() override;

  int64_t orientation() const { return orientation_; }
  bool isHiddenStatusBar() const { return isHiddenStatusBar_; }
  const UIColor& oKButtonTitleColorNormal() const { return oKButtonTitleColorNormal_; }
  void setOKButtonTitleColorNormal(const UIColor& c) { oKButtonTitleColorNormal_ = c; }
  const UIColor& cancelButtonTitleColorNormal() const { return cancelButtonTitleColorNormal_; }
  void setCancelButtonTitleColorNormal(const UIColor& c) { cancelButtonTitleColorNormal_ = c; }

  // ---- status bar and rotation ----
  int64_t preferredStatusBarStyle() override { return 0; }
  bool prefersStatusBarHidden() override { return isHiddenStatusBar_; }
  bool shouldAutorotate() override { return true; }
  // Both landscapes (24) for a landscape editor, else portrait (2).
  int64_t supportedInterfaceOrientations() override;
  int64_t preferredScreenEdgesDeferringSystemGestures() const { return 15; }

  // The navigation controller's safe area, or the key window's where that is larger: the
  // editors make bars as their view loads, before they are in a window and have insets.
  UIEdgeInsets screenSafeAreaInsets();

  // ---- progress HUD ----
  void showProgressHUD() { showProgressHUDText(std::nullopt, false, false); }
  void showProgressHUDText(const std::optional<std::string>& text) { showProgressHUDText(text, false, false); }
  void showProgressVideoHUD() { showProgressHUDText(std::nullopt, false, true); }
  // Over the key window when `isTop`, else over this view; a nil text shows the localised
  // "_HXME_processHintStr". A HUD with progress keeps its bar for later HUDs.
  void showProgressHUDText(const std::optional<std::string>& text, bool isTop, bool needProcess);
  void setProgress(float progress);
  // Nothing before a HUD was ever shown.
  void hideProgressHUD();
  std::shared_ptr<UIButton> progressHUD() const { return progressHUD_; }
  std::shared_ptr<UILabel> HUDLabel() const { return HUDLabel_; }
  std::shared_ptr<UIProgressView> ProgressView() const { return ProgressView_; }

  // ---- notices ----
  void showInfoMessage(const std::string& message);
  void showErrorMessage(const std::string& message);

 protected:
  HXBaseEditingController() = default;
  // initWithOrientation:'s work, for the subclasses' factories.
  void initBase(int64_t orientation);
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  void showNotice(const std::string& message, uint64_t type);

  std::shared_ptr<UIButton> progressHUD_;
  std::shared_ptr<UIView> HUDContainer_;
  std::shared_ptr<UIActivityIndicatorView> HUDIndicatorView_;
  std::shared_ptr<UILabel> HUDLabel_;
  std::shared_ptr<UIProgressView> ProgressView_;
  bool isHiddenStatusBar_ = false;
  UIColor oKButtonTitleColorNormal_{26 / 255.0, 173 / 255.0, 25 / 255.0, 1};
  UIColor cancelButtonTitleColorNormal_{0.8, 0.8, 0.8, 1};
  int64_t orientation_ = 1;
};
