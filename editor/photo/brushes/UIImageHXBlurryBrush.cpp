/*
 * Turns, scales, crops, merges, blurs and pixellates pictures, often by drawing the source bitmap
 * into a fresh canvas and wrapping that canvas as a new image. Two drawing conventions meet here:
 * the canvas's own drawImage lays a picture upright from the top left, while CGContextDrawImage
 * works y-up and is placed by the transform set before it. Pattern images and upright copies share
 * one transform builder. The pattern makers also need HXBrush's shared Core Image context to exist
 * first.
 */
#include "editor/photo/brushes/UIImageHXBlurryBrush.h"

#include <cmath>

#include "editor/photo/brushes/HXBrush.h"
#include "editor/photo/brushes/HXPremultipliedPixels.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/foundation/SystemLog.h"
#include "platform/graphics/CGBitmapContext.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImageCropping.h"
#include "platform/graphics/CIContext.h"
#include "platform/graphics/CIFilter.h"
#include "platform/graphics/CIImage.h"
#include "platform/graphics/vImage.h"
#include "platform/ui/UIScreen.h"

namespace {
constexpr uint32_t kRGBAPremultiplied = uint32_t(CGImageAlphaInfo::PremultipliedLast) | kCGBitmapByteOrder32Big;

// Steps added later act on points earlier: first the mirror, then the turn, then the shift back to
// positive coordinates. With an upright size of w = 50, h = 100, Left takes a 100 x 50 bitmap's
// corner (0, 0) to (50, 0) and (100, 50) to (0, 100).
CGAffineTransform uprightTransform(UIImageOrientation orientation, double w, double h) {
  auto t = CGAffineTransformIdentity;
  switch (orientation) {
    case UIImageOrientation::Down:
    case UIImageOrientation::DownMirrored:
      t = CGAffineTransformRotate(CGAffineTransformTranslate(t, w, h), M_PI);
      break;
    case UIImageOrientation::Left:
    case UIImageOrientation::LeftMirrored:
      t = CGAffineTransformRotate(CGAffineTransformTranslate(t, w, 0), M_PI_2);
      break;
    case UIImageOrientation::Right:
    case UIImageOrientation::RightMirrored:
      t = CGAffineTransformRotate(CGAffineTransformTranslate(t, 0, h), -M_PI_2);
      break;
    default: break;
  }
  switch (orientation) {
    case UIImageOrientation::UpMirrored:
    case UIImageOrientation::DownMirrored:
      t = CGAffineTransformScale(CGAffineTransformTranslate(t, w, 0), -1, 1);
      break;
    case UIImageOrientation::LeftMirrored:
    case UIImageOrientation::RightMirrored:
      t = CGAffineTransformScale(CGAffineTransformTranslate(t, h, 0), -1, 1);
      break;
    default: break;
  }
  return t;
}

std::shared_ptr<UIImage> imageOf(const CGContext& context, double scale) {
  auto pixels = context.makeImage();
  return pixels ? UIImage::imageWithCGImage(pixels, scale) : nullptr;
}

}  // namespace

// Measures in stored bitmap pixels, not points; without a bitmap the sides count as 0, which
// leaves a turn or mirror with no shift.
CGAffineTransform HXBB_preferredTransform(const UIImage& image) {
  const auto bitmap = image.CGImage();
  const double w = bitmap ? bitmap->width() : 0, h = bitmap ? bitmap->height() : 0;
  return uprightTransform(image.imageOrientation(), w, h);
}

CGAffineTransform HXME_exchangeOrientation(UIImageOrientation orientation, CGSize size) {
  return uprightTransform(orientation, size.width, size.height);
}

// The stretch comes before the EXIF turn, so with orientations 5 to 8 a size of 20 x 10 comes out
// as 10 x 20.
std::shared_ptr<UIImage> HXBB_patternGaussianImageWithSize(const UIImage& image, CGSize size, uint32_t orientation,
                                                           const HXBBFilterHandler& handler) {
  auto context = HXBrush::sharedCIContext();
  if (!context) {
    NSAssertionHandler::handleFailure("NSInternalInconsistencyException",
                                      "This method must be called using the HXBrush class.");
    return nullptr;
  }
  auto ci = CIImage::imageWithCGImage(image.CGImage());
  if (!ci || size.width <= 0 || size.height <= 0) return nullptr;
  ci = ci->imageByApplyingTransform(HXBB_preferredTransform(image));
  // Measured after the turn, which swaps the sides of a sideways picture. The two scale factors
  // are independent: 400 x 200 to 100 x 100 uses 0.25 and 0.5.
  const CGRect extent = ci->extent();
  if (extent.size.width <= 0 || extent.size.height <= 0) return nullptr;
  ci = ci->imageByApplyingTransform(
      CGAffineTransformMakeScale(size.width / extent.size.width, size.height / extent.size.height));
  if (orientation >= 1 && orientation <= 8) ci = ci->imageByApplyingOrientation(int(orientation));
  // Stands as the result when there is no handler, no filter or no filter output.
  std::shared_ptr<CIImage> output = ci;
  if (handler)
    if (auto filter = handler(ci))
      if (auto filtered = filter->outputImage()) output = filtered;
  // Cut to the picture's own extent, so that a blur does not grow it.
  auto pixels = context->createCGImage(*output, ci->extent());
  return pixels ? UIImage::imageWithCGImage(pixels) : nullptr;
}

std::shared_ptr<UIImage> HXBB_patternGaussianImageWithSize(const UIImage& image, CGSize size,
                                                           const HXBBFilterHandler& handler) {
  return HXBB_patternGaussianImageWithSize(image, size, 0, handler);
}

std::optional<UIColor> HXBB_patternGaussianColorWithSize(const UIImage& image, CGSize size,
                                                         const HXBBFilterHandler& handler) {
  // Patterns draw their tiles y-up; the mirrored copy lies upright on a canvas.
  return UIColor::colorWithPatternImage(HXBB_patternGaussianImageWithSize(image, size, 4, handler));
}

std::shared_ptr<UIImage> HXME_fixOrientation(const std::shared_ptr<UIImage>& image) {
  if (!image || image->imageOrientation() == UIImageOrientation::Up || !image->CGImage()) return image;
  const CGSize size = image->size();
  const auto orientation = image->imageOrientation();
  const auto transform = HXME_exchangeOrientation(orientation, size);
  auto context = CGBitmapContextCreate(size_t(size.width), size_t(size.height), 8, 0, CGColorSpaceCreateDeviceRGB(),
                                       kRGBAPremultiplied);
  if (!context) return nullptr;
  context->concatCTM(transform);
  // The drawing rect is in the bitmap's own axes, before the turn: a Left picture of upright size
  // 50 x 100 is drawn as 100 x 50. Unswapped sides would distort it.
  const bool sideways = orientation == UIImageOrientation::Left || orientation == UIImageOrientation::Right ||
                        orientation == UIImageOrientation::LeftMirrored ||
                        orientation == UIImageOrientation::RightMirrored;
  CGContextDrawImage(*context,
                     sideways ? CGRectMake(0, 0, size.height, size.width) : CGRectMake(0, 0, size.width, size.height),
                     *image->CGImage());
  auto pixels = CGBitmapContextCreateImage(*context);
  return pixels ? UIImage::imageWithCGImage(pixels) : nullptr;
}

// The smaller factor fits and the larger fills: 100 x 50 towards 200 x 200 has factors 2 and 4,
// giving 200 x 100 or 400 x 200.
CGSize HXME_scaleImageSizeBySize(CGSize size, CGSize targetSize, bool isBoth) {
  // For a positive target the factors would be infinite here, and 0 times infinity is not a
  // number.
  if (size.width == 0 && size.height == 0) return size;
  CGSize result = targetSize;
  if (!(size == targetSize)) {
    const double fx = targetSize.width / size.width, fy = targetSize.height / size.height;
    const double f = isBoth ? std::max(fx, fy) : std::min(fx, fy);
    result = CGSizeMake(size.width * f, size.height * f);
  }
  // Narrowing to float drops the tiny excess of a double product, so 10.000000000000002 gives 10
  // and not 11; a real fraction such as 33.3 still goes up to 34.
  return CGSizeMake(std::ceil(float(result.width)), std::ceil(float(result.height)));
}

std::shared_ptr<UIImage> HXME_scaleToFillSize(const std::shared_ptr<UIImage>& image, CGSize size) {
  if (!image || image->size() == size) return image;
  auto pixels = image->uprightCGImage();
  if (!pixels) return nullptr;
  CGContext context(size, image->scale());
  context.drawImage(*pixels, CGRect{{0, 0}, size});
  return imageOf(context, image->scale());
}

std::shared_ptr<UIImage> HXME_cropInRect(const std::shared_ptr<UIImage>& image, CGRect rect) {
  if (!image) return nullptr;
  if (rect.origin.x == 0 && rect.origin.y == 0 && rect.size == image->size()) return image;
  auto bitmap = image->CGImage();
  // The cut is made in the stored bitmap's axes, before any orientation is applied, and so the
  // result must carry the same orientation and scale.
  auto cut = bitmap ? CGImageCreateWithImageInRect(*bitmap, rect) : nullptr;
  return cut ? UIImage::imageWithCGImage(cut, image->scale(), image->imageOrientation()) : nullptr;
}

namespace {
// Later layers cover earlier ones. A layer lies at the top left in its own size, not stretched to
// the canvas; null entries and ones without pixels are skipped.
std::shared_ptr<UIImage> merged(CGSize size, double scale, const std::vector<std::shared_ptr<UIImage>>& layers) {
  CGContext context(size, scale);
  for (const auto& layer : layers)
    if (layer)
      if (auto pixels = layer->uprightCGImage()) context.drawImage(*pixels, CGRect{{0, 0}, layer->size()});
  return imageOf(context, scale);
}
}  // namespace

std::shared_ptr<UIImage> HXME_mergeimages(const std::shared_ptr<UIImage>& image,
                                          const std::vector<std::shared_ptr<UIImage>>& images) {
  if (!image) return nullptr;
  std::vector<std::shared_ptr<UIImage>> layers{image};
  layers.insert(layers.end(), images.begin(), images.end());
  return merged(image->size(), image->scale(), layers);
}

std::shared_ptr<UIImage> HXME_mergeimages(const std::vector<std::shared_ptr<UIImage>>& images) {
  // The first entry must be present because it sets the canvas size and scale; gaps further on are
  // skipped while drawing.
  if (images.empty() || !images.front()) return nullptr;
  return merged(images.front()->size(), images.front()->scale(), images);
}

std::shared_ptr<UIImage> HXME_imageRotatedByRadians(const UIImage& image, double radians) {
  auto bitmap = image.CGImage();
  if (!bitmap) return nullptr;
  const CGSize size = image.size();
  const CGRect turned =
      CGRectApplyAffineTransform(CGRect{{0, 0}, size}, CGAffineTransformMakeRotation(radians));
  // Rounds to the nearest whole pixel. At a quarter turn the computed cosine is about 6e-17, not
  // 0, so the box of a 100 x 50 picture may be a hair off 50 x 100.
  const CGSize canvas = CGSizeMake(std::trunc(turned.size.width + 0.5), std::trunc(turned.size.height + 0.5));
  if (canvas.width <= 0 || canvas.height <= 0) return nullptr;
  CGContext context(canvas, 1);
  // Puts the origin at the canvas centre so that the turn and flip pivot there; the picture is
  // then drawn centred on it.
  context.translateCTM(canvas.width / 2, canvas.height / 2);
  context.concatCTM(CGAffineTransformMakeRotation(radians));
  // The platform's image drawing is y-up; the flip sets it upright in this top-left canvas.
  context.concatCTM(CGAffineTransformMakeScale(1, -1));
  CGContextDrawImage(context, CGRectMake(-size.width / 2, -size.height / 2, size.width, size.height), *bitmap);
  return imageOf(context, 1);
}

std::optional<UIColor> colorAtPixel(const UIImage& image, CGPoint point) {
  const CGSize size = image.size();
  // The right and bottom edges are outside: in a picture 40 wide, x = 39.9 counts and x = 40 does
  // not.
  if (!CGRectContainsPoint(CGRect{{0, 0}, size}, point) || !image.CGImage()) return std::nullopt;
  auto context = CGBitmapContextCreate(1, 1, 8, 4, CGColorSpaceCreateDeviceRGB(), kRGBAPremultiplied);
  if (!context) return std::nullopt;
  // Copy writes the source pixel as it is, alpha included, instead of blending it with what the
  // canvas holds.
  context->setBlendMode(CGBlendMode::Copy);
  const double width = std::trunc(size.width), height = std::trunc(size.height);
  context->translateCTM(-std::trunc(point.x), std::trunc(point.y) - height);
  CGContextDrawImage(*context, CGRectMake(0, 0, width, height), *image.CGImage());
  const auto px = context->bitmapBytes();
  return UIColor{px[0] / 255.0, px[1] / 255.0, px[2] / 255.0, px[3] / 255.0};
}

// Works in place and depends on going top to bottom, left to right. With n = 3, the pixel at x = 0
// is held and written to 1 and 2, x = 3 starts the next block, and rows 1 and 2 copy the finished
// row above them.
std::shared_ptr<UIImage> HXME_transToMosaicLevel(const UIImage& image, uint64_t level) {
  auto bitmap = image.CGImage();
  if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0) return nullptr;
  const uint64_t n = std::max<uint64_t>(level, 1);  // a block of 0 pixels means none
  const int pw = bitmap->width(), ph = bitmap->height();
  auto px = HXPremultipliedRGBA(*bitmap);
  if (px.empty()) return nullptr;
  uint8_t held[4] = {0, 0, 0, 0};
  // The last row and column keep their own pixels.
  for (int y = 0; y + 1 < ph; ++y)
    for (int x = 0; x + 1 < pw; ++x) {
      uint8_t* p = &px[(size_t(y) * pw + x) * 4];
      // Row 0 never comes here, as 0 % n is 0, so the read one row up stays inside the buffer.
      if (uint64_t(y) % n != 0)
        std::copy(p - size_t(pw) * 4, p - size_t(pw) * 4 + 4, p);
      else if (uint64_t(x) % n != 0)
        std::copy(held, held + 4, p);
      else
        std::copy(p, p + 4, held);
    }
  // Read back without alpha: the premultiplied colours over black, opaque.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  auto out = CGImage::withPixels(pw, ph, std::move(px), CGImageAlphaInfo::PremultipliedLast);
  return out ? UIImage::imageWithCGImage(out, UIScreen::mainScreen().scale()) : nullptr;
}

std::shared_ptr<UIImage> HXME_transToBlurLevel(const UIImage& image, uint64_t level) {
  const CGSize size = image.size();
  if (size.width < 1 || size.height < 1) {
    char text[160];
    std::snprintf(text, sizeof text, "*** error: invalid size: (%.2f x %.2f). Both dimensions must be >= 1: %s",
                  size.width, size.height, "UIImage");
    SystemLog::write(text);
    return nullptr;
  }
  auto bitmap = image.uprightCGImage();
  if (!bitmap) {
    SystemLog::write("*** error: image must be backed by a CGImage: UIImage");
    return nullptr;
  }
  const double scale = image.scale();
  // The sharp picture goes down first: it is the whole result for level 0, and it stays if the
  // blurred bitmap cannot be made.
  CGContext output(size, scale);
  output.drawImage(*bitmap, CGRect{{0, 0}, size});
  if (level > 0) {
    // Three box passes stand for a Gaussian of the radius; then the colours are saturated.
    const int w = bitmap->width(), h = bitmap->height();
    // Rows take exactly 4 * w bytes, the same stride the vImage buffers below are given.
    auto input = CGBitmapContextCreate(size_t(w), size_t(h), 8, 4 * size_t(w), CGColorSpaceCreateDeviceRGB(),
                                       uint32_t(CGImageAlphaInfo::PremultipliedFirst) | kCGBitmapByteOrder32Little);
    if (!input) return nullptr;
    CGContextDrawImage(*input, CGRectMake(0, 0, w, h), *bitmap);
    std::vector<uint8_t> a = input->bitmapBytes(), b(a.size());  // B, G, R, A a pixel
    vImage_Buffer bufA{a.data(), size_t(h), size_t(w), 4 * size_t(w)}, bufB{b.data(), size_t(h), size_t(w), 4 * size_t(w)};
    const double radius = double(level) * UIScreen::mainScreen().scale();
    // The box needs an odd width to have a centre pixel, hence the | 1. Level 2 on a screen of
    // scale 2 gives radius 4; 4 * 1.88 + 0.5 floors to 8, which becomes 9.
    uint32_t d = uint32_t(std::floor(radius * 3 * std::sqrt(2 * M_PI) / 4 + 0.5)) | 1;
    // Source and destination alternate because the convolution does not run in place; the third
    // pass ends in b. Edge extension repeats the border pixels, so no outside colour bleeds in.
    vImageBoxConvolve_ARGB8888(&bufA, &bufB, d, d, kvImageEdgeExtend);
    vImageBoxConvolve_ARGB8888(&bufB, &bufA, d, d, kvImageEdgeExtend);
    vImageBoxConvolve_ARGB8888(&bufA, &bufB, d, d, kvImageEdgeExtend);
    const double s = 1.4;
    // Rows are the source channels in the buffer's order, columns the results. A colour column
    // sums to about 1, so greys hold while other colours move away from grey.
    const double m[16] = {0.0722 + 0.9278 * s, 0.0722 - 0.0722 * s, 0.0722 - 0.0722 * s, 0,
                          0.7152 - 0.7152 * s, 0.7152 + 0.2848 * s, 0.7152 - 0.7152 * s, 0,
                          0.2126 - 0.2126 * s, 0.2126 - 0.2126 * s, 0.2126 + 0.7873 * s, 0,
                          0,                   0,                   0,                   1};
    int16_t matrix[16];
    // Fixed point, with 256 for 1. The blue column becomes 351, -73, -22 and 0, a sum of 256, so a
    // grey of 100 keeps its blue at 100 after the division.
    for (int i = 0; i < 16; ++i) matrix[i] = int16_t(std::lround(m[i] * 256));
    vImageMatrixMultiply_ARGB8888(&bufB, &bufA, matrix, 256);
    // Back to straight RGBA for the bitmap.
    std::vector<uint8_t> rgba(a.size());
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
      rgba[i] = a[i + 2], rgba[i + 1] = a[i + 1], rgba[i + 2] = a[i], rgba[i + 3] = a[i + 3];
    }
    if (auto blurred = HXBitmapOfPremultipliedRGBA(w, h, std::move(rgba))) output.drawImage(*blurred, CGRect{{0, 0}, size});
  }
  // The platform then fills with fully transparent black, which changes nothing.
  return imageOf(output, scale);
}
