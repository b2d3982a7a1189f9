#include "editor/photo/common/HXRoundRect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {
// Truncation as a 32-bit integer, with values outside its range (and NaN) held to the
// range first instead of being undefined.
double round32(double v) {
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  if (std::isnan(v)) return 0;
  return double(int32_t(std::clamp(v + 0.5, lo, hi)));
}
}  // namespace

CGRect HXRoundRect(const CGRect& r) {
  return CGRectMake(round32(r.origin.x), round32(r.origin.y), round32(r.size.width), round32(r.size.height));
}
