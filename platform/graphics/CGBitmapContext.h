#pragma once
// Bitmap contexts in the platform's layouts: 8 bits per component, device RGB, 32-bit
// pixels with the alpha first or last, premultiplied or skipped, in little- or big-endian
// byte order. The origin is bottom-left (y up), one unit one pixel. Plain functions; the
// caller owns the context, one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/CGContext.h"

// CGBitmapInfo: the alpha info (CGImageAlphaInfo) in the low bits, the byte order above.
inline constexpr uint32_t kCGBitmapAlphaInfoMask = 0x1F;
inline constexpr uint32_t kCGBitmapByteOrderMask = 0x7000;
inline constexpr uint32_t kCGBitmapByteOrderDefault = 0;
inline constexpr uint32_t kCGBitmapByteOrder32Little = 2 << 12;
inline constexpr uint32_t kCGBitmapByteOrder32Big = 4 << 12;

// The widest and tallest bitmap context the drawing library makes.
inline constexpr size_t kCGBitmapContextMaxSide = size_t(1) << 15;

enum class CGColorSpace { DeviceRGB };
inline CGColorSpace CGColorSpaceCreateDeviceRGB() { return CGColorSpace::DeviceRGB; }

// A cleared (transparent black) bitmap context. `bytesPerRow` 0 lets the context choose;
// any other value must hold the row. Null for sizes of 0, other component sizes, or alpha
// infos other than premultiplied first or last and skip first or last.
std::unique_ptr<CGContext> CGBitmapContextCreate(size_t width, size_t height, size_t bitsPerComponent,
                                                 size_t bytesPerRow, CGColorSpace space, uint32_t bitmapInfo);
std::shared_ptr<CGImage> CGBitmapContextCreateImage(const CGContext& context);
