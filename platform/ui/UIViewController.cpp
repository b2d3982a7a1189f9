#include "platform/ui/UIViewController.h"

#include "platform/device/Device.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<UIView> UIViewController::view() {
  if (!view_) {
    loadView();
    if (!view_) view_ = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    viewDidLoad();
  }
  return view_;
}

void UIViewController::loadView() { view_ = std::make_shared<UIView>(UIScreen::mainScreen().bounds()); }

int64_t UIViewController::supportedInterfaceOrientations() {
  return Device::current().profile().idiom == UIUserInterfaceIdiomPad ? UIInterfaceOrientationMaskAll
                                                                      : UIInterfaceOrientationMaskAllButUpsideDown;
}

bool UIViewController::shouldAutorotateToInterfaceOrientation(int64_t orientation) {
  return (supportedInterfaceOrientations() & (int64_t{1} << orientation)) != 0;
}

int64_t UIViewController::preferredStatusBarStyle() { return UIStatusBarStyleDefault; }

int64_t UIViewController::preferredStatusBarUpdateAnimation() { return UIStatusBarAnimationFade; }

bool UIViewController::respondsToStatusBarAppearanceUpdate() const { return Device::current().systemMajorVersion() >= 7; }

void UIViewController::setNeedsStatusBarAppearanceUpdate() { ++statusBarAppearanceUpdates_; }
