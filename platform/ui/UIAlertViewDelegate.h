#pragma once
// Hears a legacy alert view (UIAlertView) going away. Main thread.
#include <cstdint>

class UIAlertView;

class UIAlertViewDelegate {
 public:
  virtual ~UIAlertViewDelegate() = default;
  // alertView:didDismissWithButtonIndex:
  virtual void didDismissWithButtonIndex(UIAlertView& alertView, int64_t buttonIndex) = 0;
};
