/*
 * Row by row, four components per pixel: at width 10, (3.7, 2.2) starts at index 92.
 */
#include "plugins/location/ImagePixel.h"

#include <cstddef>

#include "platform/graphics/CGImage.h"

ImagePixel pixelAt(const CGImage& image, double x, double y) {
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width()) + static_cast<size_t>(x)) * 4;
  const auto& p = image.pixels();
  return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}
