#pragma once
// The main screen, sized by the simulated device's profile and the interface orientation.
#include "platform/ui/UIGeometry.h"

class UIScreen {
 public:
  static UIScreen& mainScreen();
  CGRect bounds() const;  // in the current interface orientation
  double scale() const;
};
