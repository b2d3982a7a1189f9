#pragma once
// Decoding a picture ahead of display: drawing it upright into a plain bitmap, optionally
// scaled to a target size, so the screen needs no decoding when it shows it. Stateless;
// any thread. Null answers mean the picture could not be drawn.
#include <cstdint>
#include <memory>

#include "platform/graphics/CGGeometry.h"

class CGImage;
class UIImage;

// `contentMode` 2 (aspect fill) scales to cover the target, any other mode to fit it;
// `orientation` is the image orientation (0 to 7) the pixels are turned from; a target of
// 0 x 0 keeps the pixel size. The bitmap is 32-bit little-endian with premultiplied alpha
// first, or the alpha byte skipped when the picture has no alpha.
std::shared_ptr<CGImage> HXDecodeCGImage(const std::shared_ptr<const CGImage>& image, uint64_t contentMode,
                                         uint64_t orientation, double targetWidth, double targetHeight);
// The pixel size HXDecodeCGImage draws a picture of `width` x `height` at.
CGSize HXDecodedSize(double width, double height, uint64_t contentMode, uint64_t orientation, double targetWidth,
                     double targetHeight);
// Whether CGBitmapContextCreate makes a bitmap of that size.
bool HXBitmapContextCanHold(double width, double height);
// Upright pixels already at their final size in HXDecodeCGImage's bitmap layout: the alpha
// premultiplied and back, or the alpha byte skipped (colours over black) for a picture without.
std::shared_ptr<CGImage> HXDecodedBitmap(const CGImage& upright);
// Aspect fit, up, no target.
std::shared_ptr<CGImage> HXDecodedCGImage(const std::shared_ptr<const CGImage>& image);
// Null for no picture, an animated one, or one without pixels; otherwise its pixels as stored.
std::shared_ptr<CGImage> HXDecodedCGImageFromImage(const std::shared_ptr<UIImage>& image);
// The decoded pixels with the source's scale and orientation; the source itself when they
// cannot be decoded.
std::shared_ptr<UIImage> HXDecodedImage(const std::shared_ptr<UIImage>& image);
