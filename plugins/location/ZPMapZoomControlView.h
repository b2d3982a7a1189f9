#pragma once
// The map view's zoom control: a stepper from 3 to 19 in steps of 1, half transparent.
// Main thread only.
#include "platform/ui/UIStepper.h"

class ZPMapZoomControlView : public UIStepper {
 public:
  ZPMapZoomControlView();
};
