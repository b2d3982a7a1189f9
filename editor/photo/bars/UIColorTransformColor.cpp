/*
 * Blends two colours channel by channel for a progress value, and compares two colours through
 * their own equality operator.
 */
#include "editor/photo/bars/UIColorTransformColor.h"

#include <algorithm>

#include "platform/foundation/SystemLog.h"

UIColor colorTransformFrom(const std::optional<UIColor>& from, const std::optional<UIColor>& to, double progress) {
  if (!from || !to) {
    SystemLog::write("Warning !!! color is nil");
    return UIColor::blackColor();
  }
  // Outside progress stops at an end: 1.5 counts as 1. At 0.25, red going from 0 to 1 gives 0.25.
  const double p = std::clamp(progress, 0.0, 1.0);
  auto mix = [p](double a, double b) { return a * (1 - p) + b * p; };
  return {mix(from->red, to->red), mix(from->green, to->green), mix(from->blue, to->blue), 1};
}

bool yr_isEqualToColor(const UIColor& a, const UIColor& b) { return a == b; }
