#pragma once
// Test fixture for the UI layer: the main queue and clock, a fresh phone, and a key window
// of the screen's size (window()). Tests act as the user through Device::current().
#include <memory>

#include "platform/testing/MainQueueFixture.h"
#include "platform/ui/UIWindow.h"

class UIKitFixture : public MainQueueFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::shared_ptr<UIWindow> window();
  // A view added to the window with the frame.
  std::shared_ptr<UIView> addView(const CGRect& frame);
  // Where the middle of a view is on screen, to aim the device's touches at it.
  static std::pair<double, double> screenPointOf(const UIView& view);

 private:
  std::shared_ptr<UIWindow> window_;
};
