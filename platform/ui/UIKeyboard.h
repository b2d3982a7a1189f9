#pragma once
// The on-screen keyboard as apps see it: it shows when a text input becomes first responder
// and hides when none is left, posting the platform's keyboard notifications with the frames
// and timing in their user info. Main thread only.
#include <cstdint>

#include "platform/ui/UIGeometry.h"

inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";

// The user info of the keyboard notifications (UIKeyboardFrameBeginUserInfoKey...).
struct UIKeyboardNotificationInfo {
  CGRect frameBegin;  // screen coordinates
  CGRect frameEnd;
  double animationDuration = 0.25;
  int64_t animationCurve = 7;
};

class UIKeyboard {
 public:
  static bool isVisible();
  // The keyboard's frame on screen when shown, for the device and orientation.
  static CGRect shownFrame();
  // A text input took focus: show if hidden.
  static void inputDidFocus();
  // A text input lost focus: hide on the next turn unless another took it.
  static void inputDidBlur();
  static void TEST_reset();
};
