/*
 * Turns stored pixels upright, scales them when a target is given, and gives them back in one of
 * two layouts picked by whether the source has alpha. The final size is worked out first: if it
 * equals the turned source size, pixels are moved and rounded byte by byte, otherwise the picture
 * is drawn through a transformed bitmap context. Both routes must agree to the byte at the
 * source's own size, so a change to one has to be carried to the other.
 */
#include "editor/photo/common/HXDecodeCGImage.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGBitmapContext.h"
#include "platform/ui/UIImage.h"

namespace {
// These four are the quarter turns, which swap width and height.
bool turnsSideways(uint64_t orientation) { return orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7; }

// The platform's 8-bit premultiplication, and back, as a bitmap context stores and reads it.
uint8_t premultiplied(uint32_t c, uint32_t a) { return uint8_t((c * a + 127) / 255); }
// Adding half of the divisor rounds to nearest; alpha 0 gives 0 instead of dividing by zero.
uint8_t unpremultiplied(uint32_t c, uint32_t a) { return uint8_t(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0); }
}  // namespace

bool HXBitmapContextCanHold(double width, double height) {
  constexpr double kMaxSide = kCGBitmapContextMaxSide;
  // NaN fails these comparisons, and the area is multiplied as doubles, so it cannot wrap round.
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= double(CGImage::kMaxPixels);
}

CGSize HXDecodedSize(double width, double height, uint64_t contentMode, uint64_t orientation, double targetWidth,
                     double targetHeight) {
  double w = turnsSideways(orientation) ? height : width;
  double h = turnsSideways(orientation) ? width : height;
  if (targetWidth > 0 && targetHeight > 0) {
    const float fy = float(targetHeight / h), fx = float(targetWidth / w);
    // Fill takes the larger ratio, fit the smaller: 4000 x 3000 into 400 x 400 has ratios 0.1 and
    // 0.133, giving 533 x 400 or 400 x 300.
    const float factor = contentMode == 2 ? std::max(fx, fy) : std::min(fx, fy);
    w = std::round(w * factor), h = std::round(h * factor);
  }
  return CGSizeMake(w, h);
}

std::shared_ptr<CGImage> HXDecodedBitmap(const CGImage& upright) {
  const auto& in = upright.pixels();
  const bool alpha = upright.hasAlpha();
  const auto layout = alpha ? CGImageAlphaInfo::PremultipliedFirst : CGImageAlphaInfo::NoneSkipFirst;
  // Looks at alpha bytes only, stopping at the first that is not 255; that pixel decides whether a
  // copy is needed.
  size_t i = 3;
  while (i < in.size() && in[i] == 255) i += 4;
  // Opaque pixels come through either layout unchanged: they are shared.
  if (i >= in.size()) return upright.withAlphaInfo(layout);
  std::vector<uint8_t> out(in);
  for (i = 0; i < out.size(); i += 4) {
    const uint32_t a = out[i + 3];
    if (a == 255) continue;
    for (size_t c = i; c < i + 3; ++c)
      out[c] = alpha ? unpremultiplied(premultiplied(out[c], a), a) : premultiplied(out[c], a);
    if (!alpha) out[i + 3] = 255;
  }
  return CGImage::withPixels(upright.width(), upright.height(), std::move(out), layout);
}

std::shared_ptr<CGImage> HXDecodeCGImage(const std::shared_ptr<const CGImage>& image, uint64_t contentMode,
                                         uint64_t orientation, double targetWidth, double targetHeight) {
  if (!image || image->width() == 0 || image->height() == 0) return nullptr;
  const bool sideways = turnsSideways(orientation);
  const CGSize size = HXDecodedSize(image->width(), image->height(), contentMode, orientation, targetWidth, targetHeight);
  const double w = size.width, h = size.height;
  // At its own size the drawing only moves whole pixels: the turn and the layout, without drawing.
  if (w == (sideways ? image->height() : image->width()) && h == (sideways ? image->width() : image->height()) &&
      HXBitmapContextCanHold(w, h)) {
    // Values above 7 count as upright, as they do in the switches below.
    const auto turned =
        orientation <= 7 ? image->upright(UIImageOrientationToEXIF(UIImageOrientation(orientation))) : image;
    return turned ? HXDecodedBitmap(*turned) : nullptr;
  }
  CGAffineTransform t = CGAffineTransformIdentity;
  // Each call puts its step before the earlier ones, so a point is mirrored first and turned
  // afterwards.
  switch (orientation) {
    case 1:
    case 5: t = CGAffineTransformRotate(CGAffineTransformTranslate(t, w, h), M_PI); break;
    case 2:
    case 6: t = CGAffineTransformRotate(CGAffineTransformTranslate(t, w, 0), M_PI / 2); break;
    case 3:
    case 7: t = CGAffineTransformRotate(CGAffineTransformTranslate(t, 0, h), -M_PI / 2); break;
    default: break;
  }
  switch (orientation) {
    case 4:
    case 5: t = CGAffineTransformScale(CGAffineTransformTranslate(t, w, 0), -1, 1); break;
    // The mirror acts on the unturned picture, whose width is h here.
    case 6:
    case 7: t = CGAffineTransformScale(CGAffineTransformTranslate(t, h, 0), -1, 1); break;
    default: break;
  }
  // Rounding can bring a side to 0 for a tiny target; the negated test stops that, and NaN, before
  // the casts to size_t.
  if (!(w >= 1 && h >= 1)) return nullptr;
  const auto alpha = image->hasAlpha() ? CGImageAlphaInfo::PremultipliedFirst : CGImageAlphaInfo::NoneSkipFirst;
  auto context = CGBitmapContextCreate(size_t(w), size_t(h), 8, 0, CGColorSpaceCreateDeviceRGB(),
                                       kCGBitmapByteOrder32Little | uint32_t(alpha));
  if (!context) return nullptr;
  context->concatCTM(t);
  CGContextDrawImage(*context, sideways ? CGRectMake(0, 0, h, w) : CGRectMake(0, 0, w, h), *image);
  return CGBitmapContextCreateImage(*context);
}

std::shared_ptr<CGImage> HXDecodedCGImage(const std::shared_ptr<const CGImage>& image) {
  return HXDecodeCGImage(image, 1, 0, 0, 0);
}

std::shared_ptr<CGImage> HXDecodedCGImageFromImage(const std::shared_ptr<UIImage>& image) {
  if (!image || image->images().size() >= 2 || !image->CGImage()) return nullptr;
  // Orientation 0 leaves the pixels unturned, because HXDecodedImage puts the source's orientation
  // back on; turning here too would turn the picture twice.
  return HXDecodeCGImage(image->CGImage(), 1, 0, 0, 0);
}

std::shared_ptr<UIImage> HXDecodedImage(const std::shared_ptr<UIImage>& image) {
  auto decoded = HXDecodedCGImageFromImage(image);
  if (!decoded) return image;
  return UIImage::imageWithCGImage(decoded, image->scale(), image->imageOrientation());
}
