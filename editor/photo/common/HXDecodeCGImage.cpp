#include "editor/photo/common/HXDecodeCGImage.h"

#include <cmath>

#include "platform/graphics/CGBitmapContext.h"
#include "platform/ui/UIImage.h"

std::shared_ptr<CGImage> HXDecodeCGImage(const std::shared_ptr<const CGImage>& image, uint64_t contentMode,
                                         uint64_t orientation, double targetWidth, double targetHeight) {
  if (!image || image->width() == 0 || image->height() == 0) return nullptr;
  const bool sideways = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
  double w = sideways ? image->height() : image->width();
  double h = sideways ? image->width() : image->height();
  if (targetWidth > 0 && targetHeight > 0) {
    const float fy = float(targetHeight / h), fx = float(targetWidth / w);
    const float factor = contentMode == 2 ? std::max(fx, fy) : std::min(fx, fy);
    w = std::round(w * factor), h = std::round(h * factor);
  }
  CGAffineTransform t = CGAffineTransformIdentity;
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
    case 6:
    case 7: t = CGAffineTransformScale(CGAffineTransformTranslate(t, h, 0), -1, 1); break;
    default: break;
  }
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
  return HXDecodeCGImage(image->CGImage(), 1, 0, 0, 0);
}

std::shared_ptr<UIImage> HXDecodedImage(const std::shared_ptr<UIImage>& image) {
  auto decoded = HXDecodedCGImageFromImage(image);
  if (!decoded) return image;
  return UIImage::imageWithCGImage(decoded, image->scale(), image->imageOrientation());
}
