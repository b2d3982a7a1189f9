/*
 * Standardises the rectangle, widens it outward to whole pixels, clamps it to the bitmap's edges
 * and copies what is left row by row into a new bitmap.
 */
#include "platform/graphics/CGImageCropping.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<CGImage> CGImageCreateWithImageInRect(const CGImage& image, CGRect rect) {
  rect = CGRectStandardize(rect);
  // NaN and infinities end here, so the int conversions below only see finite values.
  if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) || !std::isfinite(rect.size.width) ||
      !std::isfinite(rect.size.height))
    return nullptr;
  // Rounding goes outward: x 0.5 with width 1 gives left 0 and right ceil(1.5) = 2, so two
  // columns.
  const double left = std::max(0.0, std::floor(rect.origin.x));
  const double top = std::max(0.0, std::floor(rect.origin.y));
  const double right = std::min<double>(image.width(), std::ceil(rect.origin.x + rect.size.width));
  const double bottom = std::min<double>(image.height(), std::ceil(rect.origin.y + rect.size.height));
  if (right <= left || bottom <= top) return nullptr;
  const int x0 = int(left), y0 = int(top), w = int(right - left), h = int(bottom - top);
  std::vector<uint8_t> out(size_t(w) * h * 4);
  const auto& in = image.pixels();
  for (int y = 0; y < h; ++y)
    std::copy_n(&in[(size_t(y0 + y) * image.width() + x0) * 4], size_t(w) * 4, &out[size_t(y) * w * 4]);
  return CGImage::withPixels(w, h, std::move(out));
}
