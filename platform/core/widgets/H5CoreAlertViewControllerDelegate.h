#pragma once
// Hears the taps on the core's alert controller (H5CoreAlertViewController). Main thread.
#include <cstdint>

class H5CoreAlertViewController;

class H5CoreAlertViewControllerDelegate {
 public:
  virtual ~H5CoreAlertViewControllerDelegate() = default;
  // index: the tapped button's position in the buttons given.
  virtual void alertViewControllerClickedButtonAtIndex(H5CoreAlertViewController& controller, int64_t index) = 0;
};
