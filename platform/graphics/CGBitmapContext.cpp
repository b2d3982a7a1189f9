/*
 * Checks the caller's size, depth, row length and bitmap info against what the drawing code can
 * hold, answering null on a mismatch, and leaves the drawing and the making of images to
 * CGContext.
 */
#include "platform/graphics/CGBitmapContext.h"

std::unique_ptr<CGContext> CGBitmapContextCreate(size_t width, size_t height, size_t bitsPerComponent,
                                                 size_t bytesPerRow, CGColorSpace, uint32_t bitmapInfo) {
  // The side limits are tested before the pixel product and the later `width * 4` and casts to
  // int, so none of those can overflow.
  if (width == 0 || height == 0 || width > kCGBitmapContextMaxSide || height > kCGBitmapContextMaxSide || bitsPerComponent != 8 ||
      int64_t(width) * int64_t(height) > CGImage::kMaxPixels)
    return nullptr;
  if (bytesPerRow != 0 && bytesPerRow < width * 4) return nullptr;
  switch (CGImageAlphaInfo(bitmapInfo & kCGBitmapAlphaInfoMask)) {
    case CGImageAlphaInfo::PremultipliedFirst:
    case CGImageAlphaInfo::PremultipliedLast:
    case CGImageAlphaInfo::NoneSkipFirst:
    case CGImageAlphaInfo::NoneSkipLast: break;
    default: return nullptr;
  }
  const uint32_t order = bitmapInfo & kCGBitmapByteOrderMask;
  if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Little && order != kCGBitmapByteOrder32Big)
    return nullptr;
  return CGContext::bitmap(int(width), int(height), bitmapInfo);
}

std::shared_ptr<CGImage> CGBitmapContextCreateImage(const CGContext& context) { return context.makeImage(); }
