/*
 * Puts the shared UI state back to its start around each test and lends the test one window, made
 * on first use. The base fixture is set up before the UI state is touched and torn down only after
 * the window is released.
 */
#include "platform/ui/UIKitFixture.h"

#include "platform/device/Device.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIGestureEnvironment.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewAnimation.h"

void UIKitFixture::SetUp() {
  MainQueueFixture::SetUp();
  Device::current().reset();
  UIApplication::sharedApplication()->TEST_reset();
  UIGestureEnvironment::shared().TEST_reset();
  UIViewAnimation::TEST_reset();
  UIBarButtonItem::TEST_resetAppearance();
  if (auto r = UIResponder::currentFirstResponder()) r->resignFirstResponder();
  // Comes after the responder resigns, so a blur caused by that leaves no flag set.
  UIKeyboard::TEST_reset();
}

void UIKitFixture::TearDown() {
  if (auto r = UIResponder::currentFirstResponder()) r->resignFirstResponder();
  window_.reset();
  MainQueueFixture::TearDown();
  UIGestureEnvironment::shared().TEST_reset();
  UIViewAnimation::TEST_reset();
}

std::shared_ptr<UIWindow> UIKitFixture::window() {
  if (!window_) {
    // The screen's bounds are read at the first call only; later calls return the same window.
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    window_->setBackgroundColor(UIColor::whiteColor());
    window_->makeKeyAndVisible();
  }
  return window_;
}

std::shared_ptr<UIView> UIKitFixture::addView(const CGRect& frame) {
  auto v = std::make_shared<UIView>(frame);
  window()->addSubview(v);
  return v;
}

std::pair<double, double> UIKitFixture::screenPointOf(const UIView& view) {
  auto b = view.bounds();
  auto w = view.window();
  // Converting to a null view gives window coordinates, which the window then turns into screen
  // ones. A view in no window skips that second step.
  auto p = view.convertPoint({CGRectGetMidX(b), CGRectGetMidY(b)}, nullptr);
  if (w) p = w->convertToScreen(p);
  return {p.x, p.y};
}
