/*
 * Reads the device profile anew on each call for the screen's size and scale, and swaps width and
 * height while the status bar is in landscape.
 */
#include "platform/ui/UIScreen.h"

#include "platform/device/Device.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIKitTypes.h"

UIScreen& UIScreen::mainScreen() {
  static UIScreen screen;
  return screen;
}

CGRect UIScreen::bounds() const {
  auto p = Device::current().profile();
  if (UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation()))
    return CGRectMake(0, 0, p.screenHeight, p.screenWidth);
  return CGRectMake(0, 0, p.screenWidth, p.screenHeight);
}

double UIScreen::scale() const { return Device::current().profile().scale; }
