/*
 * Fixes the stepper's bounds, matching the range declared for MapToolFitZoom.
 */
#include "plugins/location/ZPMapZoomControlView.h"

ZPMapZoomControlView::ZPMapZoomControlView() {
  setAlpha(0.5);
  setMinimumValue(3);
  setMaximumValue(19);
  setStepValue(1);
}
