/*
 * Acts as the root container of the engine: it hands over its view and itself, shows the loading
 * page, passes rotation and memory events on, and takes orientations and bar style from the
 * engine's settings. Whether the status bar is hidden rests on isFullScreen_ and
 * statusBarHiddenNotBecauseOfFullScreen_. These are changed before an update is requested, because
 * prefersStatusBarHidden reads them back. The engine is looked up at each use, so without one the
 * portrait and default answers apply.
 */
#include "app/ViewController.h"

#include "platform/core/widgets/H5XUIToast.h"
#include "platform/core/base/JLDeviceOSInfo.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/device/Device.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace {
std::shared_ptr<QLRCoreSettings> engineSettings() {
  auto core = QLRCore::Instance();
  return core ? core->settings() : nullptr;
}

// Without an engine the event is dropped. The receiver has to know the exact type inside the any
// for each event number.
void sendToEngine(int64_t event, std::any object) {
  if (auto core = QLRCore::Instance()) core->instanceHandleSysEvent(event, object);
}

// An unknown idiom counts as not a pad, so the phone's status bar rules apply.
bool isPad() {
  auto idiom = UIDevice::currentDevice().userInterfaceIdiom();
  return idiom && *idiom == UIUserInterfaceIdiomPad;
}
}  // namespace

ViewController::ViewController() {
  auto settings = engineSettings();
  setStatusBarStyle(settings ? settings->statusBarStyle : 0);
  auto app = UIApplication::sharedApplication();
  // Starts from the bar's present state, so the bar is touched only if the settings want something
  // else. With a visible bar and fullScreen set, the field turns true first and the update then
  // reads it. Missing settings count as not full screen.
  isFullScreen_ = app->isStatusBarHidden();
  const bool wanted = settings && settings->fullScreen;
  if (wanted != isFullScreen_) {
    isFullScreen_ = wanted;
    if (respondsToStatusBarAppearanceUpdate()) setNeedsStatusBarAppearanceUpdate();
    else app->setStatusBarHidden(isFullScreen_);
  }
}

void ViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  showLoadingView_ = true;
  setAutomaticallyAdjustsScrollViewInsets(false);
  view()->setBackgroundColor(UIColor::whiteColor());
  auto core = QLRCore::Instance();
  if (!core) return;
  // The engine needs the container view before it is asked for the loading page.
  core->setContainerView(view());
  core->setPersentViewController(selfAs<UIViewController>());
  if (showLoadingView_) core->showLoadingPage();
  auto settings = core->settings();
  if (settings && settings->syncDebug) {
    auto app = core->appManager().getFirstApp();
    const bool resigned = app && app->appInfo().appID == "Kestrix";
    H5XUIToast::show(VNLocalizable::devLocalizedStringForKey(
                         resigned ? "The current application is running on the re-signed playground."
                                  : "The current application is running in the custom debugging playground. Please "
                                    "do not check the custom debugging playground when you package the official "
                                    "version."),
                     2);
  }
}

int64_t ViewController::supportedInterfaceOrientations() {
  auto settings = engineSettings();
  return settings ? settings->supportedInterfaceOrientations : UIInterfaceOrientationMaskPortrait;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(int64_t orientation) {
  auto settings = engineSettings();
  // Matches the portrait mask that supportedInterfaceOrientations gives without settings.
  if (!settings) return orientation == UIInterfaceOrientationPortrait;
  return settings->supportsOrientation(orientation);
}

void ViewController::willAnimateRotationToInterfaceOrientation(int64_t orientation, double) {
  const bool pad = isPad();
  if (UIInterfaceOrientationIsLandscape(orientation)) {
    // A phone hides its bar in landscape unless full screen has hidden it already. The flag is set
    // before the call, because the update it requests reads the flag.
    if (!pad && !isFullScreen_) {
      statusBarHiddenNotBecauseOfFullScreen_ = true;
      vn_setStatusBarHidden(true);
    }
  } else if (!pad) {
    // Back in portrait, the bar returns to what full screen asks for: shown if isFullScreen_ is
    // false, still hidden if it is true.
    statusBarHiddenNotBecauseOfFullScreen_ = false;
    vn_setStatusBarHidden(isFullScreen_);
  }
  // Sent for pads as well, although their status bar is left alone.
  sendToEngine(11, std::any(orientation));
}

void ViewController::didReceiveMemoryWarning() {
  sendToEngine(10, std::any());
  UIViewController::didReceiveMemoryWarning();
}

bool ViewController::prefersStatusBarHidden() {
  return statusBarHiddenNotBecauseOfFullScreen_ ? true : isFullScreen_;
}

int64_t ViewController::preferredStatusBarUpdateAnimation() { return UIStatusBarAnimationFade; }

std::optional<bool> ViewController::getStatusBarHidden() {
  if (JLDeviceOSInfo::systemVersion() >= 2) return isFullScreen_;
  return UIApplication::sharedApplication()->isStatusBarHidden();
}

std::optional<Done> ViewController::setStatusBarHidden(bool hidden) {
  statusBarHiddenNotBecauseOfFullScreen_ = true;
  vn_setStatusBarHidden(hidden);
  return done;
}

std::optional<int64_t> ViewController::getStatusBarStyle() { return preferredStatusBarStyle(); }

std::optional<Done> ViewController::setStatusBarStyle(int64_t style) {
  auto app = UIApplication::sharedApplication();
  if (style == vn_getStatusBarStyle(*app)) return done;
  statusBarStyle_ = style;
  if (respondsToStatusBarAppearanceUpdate()) setNeedsStatusBarAppearanceUpdate();
  else app->setStatusBarStyle(style);
  return done;
}

std::optional<Done> ViewController::wantsFullScreen(bool fullScreen) {
  // A repeated request ends here, with no bar animation and no event.
  if (fullScreen == isFullScreen_) return done;
  isFullScreen_ = fullScreen;
  vn_setStatusBarHidden(fullScreen);
  // Uses the same version limit as the branch of vn_setStatusBarHidden that resizes the view by
  // hand. The 0 is an int64_t so that the any holds the same type as in a real rotation.
  if (JLDeviceOSInfo::systemVersion() <= 1) sendToEngine(11, std::any(int64_t{0}));
  return done;
}

std::optional<Done> ViewController::setHomeIndicatorAutoHidden(bool hidden) {
  if (hidden == vn_homeIndicatorAutoHidden_) return done;
  vn_homeIndicatorAutoHidden_ = hidden;
  // Below 11 the wish is only stored, as the system has no home indicator to update.
  if (Device::current().systemMajorVersion() >= 11) setNeedsUpdateOfHomeIndicatorAutoHidden();
  return done;
}

void ViewController::vn_setStatusBarHidden(bool hidden) {
  auto app = UIApplication::sharedApplication();
  app->setStatusBarHidden(hidden, hidden ? UIStatusBarAnimationNone : UIStatusBarAnimationFade);
  // From here on the system asks prefersStatusBarHidden; below this limit the view has to make
  // room for the bar itself.
  if (JLDeviceOSInfo::systemVersion() >= 2) {
    setNeedsStatusBarAppearanceUpdate();
    return;
  }
  auto window = app->keyWindow();
  CGRect target = window ? window->bounds() : CGRectZero;
  // A visible bar takes 20 points. In a 320 by 480 window, portrait gives a view that starts at y
  // = 20 and is 460 high, while landscape keeps the origin and narrows the width to 300. A hidden
  // bar leaves the full window bounds.
  if (!hidden) {
    if (UIInterfaceOrientationIsLandscape(app->statusBarOrientation())) {
      target.size.width -= 20;
    } else {
      target.origin.y += 20;
      target.size.height -= 20;
    }
  }
  UIView::beginAnimations();
  view()->setFrame(target);
  UIView::commitAnimations();
}
