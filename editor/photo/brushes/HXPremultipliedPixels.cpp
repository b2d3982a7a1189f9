#include "editor/photo/brushes/HXPremultipliedPixels.h"

#include <algorithm>

#include "platform/graphics/CGBitmapContext.h"

// Draws a bitmap into a tightly packed buffer, four bytes per pixel with no row padding, and in
// the other function divides the alpha back out of such a buffer. Callers take an empty buffer as
// failure.
std::vector<uint8_t> HXPremultipliedRGBA(const CGImage& bitmap) {
  auto context = CGBitmapContextCreate(size_t(bitmap.width()), size_t(bitmap.height()), 8, 4 * size_t(bitmap.width()),
                                       CGColorSpaceCreateDeviceRGB(),
                                       uint32_t(CGImageAlphaInfo::PremultipliedLast) | kCGBitmapByteOrder32Big);
  if (!context) return {};
  CGContextDrawImage(*context, CGRectMake(0, 0, bitmap.width(), bitmap.height()), bitmap);
  return context->bitmapBytes();
}

std::shared_ptr<CGImage> HXBitmapOfPremultipliedRGBA(int width, int height, std::vector<uint8_t> rgba) {
  // Our bitmaps keep straight alpha.
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const uint32_t a = rgba[i + 3];
    // Adding a / 2 rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. The
    // cap covers colours above their alpha; alpha 0 gives black.
    for (int c = 0; c < 3; ++c)
      rgba[i + c] = uint8_t(a ? std::min<uint32_t>(255, (rgba[i + c] * 255 + a / 2) / a) : 0);
  }
  return CGImage::withPixels(width, height, std::move(rgba), CGImageAlphaInfo::PremultipliedLast);
}
