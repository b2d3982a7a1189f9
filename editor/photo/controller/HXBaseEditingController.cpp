/*
 * Common ground of the editors' screens: a forced orientation, a window raised above the status
 * bar, a sheet that cannot be swiped away, a progress display and short notices. Construction sets
 * the orientation and starts the sheet tracking; appearing raises the window and switches the
 * sheet's swipe off, and disappearing undoes both. The progress display is built on first use and
 * then kept, so showing and hiding only attach and detach it. The controller has to be inside a
 * navigation controller by the time its view loads.
 */
#include "editor/photo/controller/HXBaseEditingController.h"

#include <algorithm>

#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/common/UIDeviceHXMEOrientation.h"
#include "editor/photo/common/UIViewHXPresentation.h"
#include "editor/photo/controller/HXEasyNoticeBar.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIProgressView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

std::shared_ptr<HXBaseEditingController> HXBaseEditingController::initWithOrientation(int64_t orientation) {
  std::shared_ptr<HXBaseEditingController> controller(new HXBaseEditingController());
  controller->initBase(orientation);
  return controller;
}

void HXBaseEditingController::initBase(int64_t orientation) {
  orientation_ = orientation;
  HXME_setOrientation(orientation);
  // Colour parts run from 0 to 1, hence the division: 173 / 255 is about 0.68.
  oKButtonTitleColorNormal_ = {26 / 255.0, 173 / 255.0, 25 / 255.0, 1};
  cancelButtonTitleColorNormal_ = UIColor::colorWithWhite(0.8, 1);
  HXBrushCache::share()->setCountLimit(20);
  // The recognizer of a sheet the editor may be shown in is found through this tracking.
  HXPresentation_load();
  setAutomaticallyAdjustsScrollViewInsets(false);
  // The app delegate's window is the key window in this app.
  if (auto window = UIApplication::sharedApplication()->keyWindow(); window && window->safeAreaInsets().bottom > 0)
    isHiddenStatusBar_ = true;
}

// Takes the larger inset on each side, since either source may be smaller than the other: a top of
// 0 from the view and 47 from the window gives 47. Without a key window the view's own insets are
// used.
UIEdgeInsets HXBaseEditingController::screenSafeAreaInsets() {
  auto nav = navigationController();
  const UIEdgeInsets own = (nav ? nav->view() : view())->safeAreaInsets();
  auto window = UIApplication::sharedApplication()->keyWindow();
  const UIEdgeInsets screen = window ? window->safeAreaInsets() : UIEdgeInsets{};
  return {std::max(own.top, screen.top), std::max(own.left, screen.left), std::max(own.bottom, screen.bottom),
          std::max(own.right, screen.right)};
}

HXBaseEditingController::~HXBaseEditingController() {
  HXBrushCache::free();
  // The progress display may be attached to the window, which outlives this controller; left there
  // it would go on covering the screen.
  hideProgressHUD();
}

int64_t HXBaseEditingController::supportedInterfaceOrientations() {
  // The masks are bits numbered by orientation: 3 and 4, the landscape ones, give 8 + 16 = 24, and
  // everything else gives 2, portrait only.
  return orientation_ == 3 || orientation_ == 4 ? 24 : 2;
}

void HXBaseEditingController::viewDidLoad() {
  UIViewController::viewDidLoad();
  if (!navigationController())
    NSAssertionHandler::handleFailure("HXBaseEditingController", "You must wrap it with UINavigationController");
  view()->setBackgroundColor(UIColor::blackColor());
}

void HXBaseEditingController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // Above the status bar's level the window covers it.
  if (auto window = UIApplication::sharedApplication()->keyWindow()) window->setWindowLevel(UIWindowLevelStatusBar + 1);
}

void HXBaseEditingController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  const auto idiom = UIDevice::currentDevice().userInterfaceIdiom();
  // Only a phone, idiom 0, goes on; an unknown idiom is treated as one.
  if (idiom && *idiom != 0) return;
  auto nav = navigationController();
  if (!nav || nav->modalPresentationStyle() != UIModalPresentationStyle::PageSheet) return;
  // Stops the system from dismissing the sheet interactively; the recognizer below is switched off
  // as well so that a downward stroke in the editor does not drag the sheet.
  setModalInPresentation(true);
  // Done once the view is on screen, because the recognizer is found through the sheet container
  // above the view.
  if (auto pan = hx_dropShadowPanGestureRecognizer(*this)) pan->setEnabled(false);
}

void HXBaseEditingController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // Goes back to the normal level whatever it was before the editor appeared.
  if (auto window = UIApplication::sharedApplication()->keyWindow()) window->setWindowLevel(UIWindowLevelNormal);
  // Has to happen before the view leaves the sheet; afterwards the lookup finds no container and
  // the swipe would stay off.
  if (auto pan = hx_dropShadowPanGestureRecognizer(*this)) pan->setEnabled(true);
}

// ---- progress HUD ----

void HXBaseEditingController::showProgressHUDText(const std::optional<std::string>& text, bool isTop, bool needProcess) {
  // Detaches a display that is already up and sets its bar back to 0, so a repeated call starts
  // afresh and may move it between the window and the view.
  hideProgressHUD();
  const CGRect screen = UIScreen::mainScreen().bounds();
  const double W = screen.size.width, H = screen.size.height;
  if (!progressHUD_) {
    progressHUD_ = UIButton::buttonWithType(UIButtonType::Custom);
    // Invisible but as large as the screen, so the button takes the touches meant for the editor
    // while work is going on.
    progressHUD_->setBackgroundColor(UIColor::clearColor());
    progressHUD_->setFrame(screen);
    // Centred by halving what is left over: on a 390 x 844 screen the box starts at (135, 377).
    HUDContainer_ = std::make_shared<UIView>(CGRectMake((W - 120) / 2, (H - 90) / 2, 120, 90));
    HUDContainer_->layer()->setCornerRadius(8);
    HUDContainer_->setClipsToBounds(true);
    HUDContainer_->setBackgroundColor(UIColor::darkGrayColor());
    HUDContainer_->setAlpha(0.7);
    HUDIndicatorView_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::White);
    HUDIndicatorView_->setFrame(CGRectMake(45, 15, 30, 30));
    HUDLabel_ = std::make_shared<UILabel>(CGRectMake(0, 40, 120, 50));
    HUDLabel_->setTextAlignment(NSTextAlignmentCenter);
    HUDLabel_->setFont(UIFont::systemFontOfSize(15));
    HUDLabel_->setTextColor(UIColor::whiteColor());
    HUDContainer_->addSubview(HUDLabel_);
    HUDContainer_->addSubview(HUDIndicatorView_);
    progressHUD_->addSubview(HUDContainer_);
  }
  if (needProcess) {
    // The bar sits just below the label, at 40 + 50 = 90. The container clips to its bounds, so at
    // its first height of 90 the bar would be invisible; 100 makes room for it.
    HUDContainer_->setFrame(CGRectMake((W - 120) / 2, (H - 90) / 2, 120, 100));
    if (!ProgressView_) {
      const CGRect label = HUDLabel_->frame();
      ProgressView_ = std::make_shared<UIProgressView>(
          CGRectMake(10, label.origin.y + label.size.height, HUDContainer_->frame().size.width - 20, 2.5));
      HUDContainer_->addSubview(ProgressView_);
    }
  }
  // Only an absent text gets the default hint; an empty one is shown as it is.
  HUDLabel_->setText(text ? *text : HXME_localizedStringForKey("_HXME_processHintStr"));
  HUDIndicatorView_->startAnimating();
  auto window = UIApplication::sharedApplication()->keyWindow();
  // In the window the display also covers the navigation bar. Without a key window it falls back
  // to the controller's view.
  if (isTop && window) window->addSubview(progressHUD_);
  else view()->addSubview(progressHUD_);
}

void HXBaseEditingController::setProgress(float progress) {
  // Has no effect until a display with a bar has been asked for, since the bar is made only then.
  if (ProgressView_) ProgressView_->setProgress(progress, true);
}

void HXBaseEditingController::hideProgressHUD() {
  // Nothing has been built before the first show, so the calls made there and in the destructor
  // pass through.
  if (!progressHUD_) return;
  HUDIndicatorView_->stopAnimating();
  progressHUD_->removeFromSuperview();
  // The bar is reused, and would otherwise open at the last job's value.
  if (ProgressView_) ProgressView_->setProgress(0);
}

// ---- notices ----

void HXBaseEditingController::showNotice(const std::string& message, uint64_t type) {
  // Each notice gets its own configuration; the two public functions differ only in the type they
  // pass.
  auto config = std::make_shared<HXEasyNoticeBarConfig>();
  config->title = message;
  config->type = type;
  HXEasyNoticeBar::showAnimationWithConfig(config);
}

void HXBaseEditingController::showInfoMessage(const std::string& message) { showNotice(message, HXEasyNoticeBarTypeInfo); }
void HXBaseEditingController::showErrorMessage(const std::string& message) { showNotice(message, HXEasyNoticeBarTypeError); }
