/*
 * Keeps whether the on-screen keyboard is shown and posts the notifications when that changes.
 * Focus shows it at once, while blur only queues the hiding on the main queue; a focus that comes
 * before the queued task runs cancels it, so moving between inputs posts nothing. The state is two
 * flags shared by the whole process.
 */
#include "platform/ui/UIKeyboard.h"

#include "platform/device/Device.h"
#include "platform/device/InputMethod.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIScreen.h"

namespace {
bool visible = false;     // main thread only
bool hidePending = false;  // main thread only

void post(const char* name, const UIKeyboardNotificationInfo& info) {
  NSNotificationCenter::defaultCenter().postNotificationName(name, nullptr, info);
}

// The shown frame moved down by its own height, so it starts at the screen's bottom edge.
CGRect hiddenFrame() { return CGRectOffset(UIKeyboard::shownFrame(), 0, UIKeyboard::shownFrame().size.height); }
}  // namespace

bool UIKeyboard::isVisible() { return visible; }

CGRect UIKeyboard::shownFrame() {
  const auto p = Device::current().profile();
  const auto screen = UIScreen::mainScreen().bounds();
  const bool landscape = UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation());
  // A phone in portrait with a bottom safe area of 34 gets 291 + 34 = 325, in landscape 209 + 21 =
  // 230. A height from the input method replaces the whole sum.
  double height = p.idiom == 1 ? (landscape ? 398 : 320) : (landscape ? 209 : 291);
  height += landscape ? (p.safeAreaBottom > 0 ? 21 : 0) : p.safeAreaBottom;
  if (auto set = InputMethod::current().keyboardHeight()) height = *set;
  return CGRectMake(0, screen.size.height - height, screen.size.width, height);
}

void UIKeyboard::inputDidFocus() {
  VEXO_DCHECK_MAIN_THREAD();
  hidePending = false;
  if (visible) return;
  // Set before posting, so an observer that asks isVisible() gets the new state.
  visible = true;
  UIKeyboardNotificationInfo info{hiddenFrame(), shownFrame()};
  post(UIKeyboardWillShowNotification, info);
  post(UIKeyboardDidShowNotification, info);
}

void UIKeyboard::inputDidBlur() {
  VEXO_DCHECK_MAIN_THREAD();
  if (!visible || hidePending) return;
  hidePending = true;
  TaskScheduler::shared().postMain([] {
    // A focus since the blur, or an earlier queued hide, has cleared the flag.
    if (!hidePending) return;
    hidePending = false;
    visible = false;
    UIKeyboardNotificationInfo info{shownFrame(), hiddenFrame()};
    post(UIKeyboardWillHideNotification, info);
    post(UIKeyboardDidHideNotification, info);
  });
}

void UIKeyboard::TEST_reset() { visible = hidePending = false; }
