#pragma once
// Hears the taps on a legacy action sheet (UIActionSheet). Main thread.
#include <cstdint>

class UIActionSheet;

class UIActionSheetDelegate {
 public:
  virtual ~UIActionSheetDelegate() = default;
  // actionSheet:clickedButtonAtIndex:
  virtual void clickedButtonAtIndex(UIActionSheet& actionSheet, int64_t buttonIndex) = 0;
};
