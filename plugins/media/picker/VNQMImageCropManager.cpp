/*
 * Dims the screen around the crop frame and cuts the picture under that frame out of an image
 * view. The cut turns the picture's place on screen into an offset from the crop's centre plus a
 * zoom, redraws the source under that transform into a bitmap of the crop's shape, and wraps the
 * result at the screen's scale. The disc clip is a separate step on a finished picture. A bitmap
 * context that can't be made ends the cut with null.
 */
#include "plugins/media/picker/VNQMImageCropManager.h"

#include <cmath>

#include "platform/graphics/CGBitmapContext.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "plugins/media/picker/VNQMImageManager.h"

namespace {
// 32-bit big-endian pixels, premultiplied alpha last.
constexpr uint32_t kScaledBitmapInfo = uint32_t(CGImageAlphaInfo::PremultipliedLast) | kCGBitmapByteOrder32Big;

void scaleCTM(CGContext& context, double sx, double sy) { context.concatCTM(CGAffineTransformMakeScale(sx, sy)); }
}  // namespace

void VNQMImageCropManager::overlayClippingWithView(UIView& view, const CGRect& cropRect, const UIView& containerView,
                                                   bool needCircleCrop) {
  // With the even-odd rule a point inside both shapes is crossed twice and stays unfilled, which
  // makes the hole. Nothing here removes an earlier layer, so a second call on the same view
  // stacks another and darkens the surround further.
  auto path = UIBezierPath::bezierPathWithRect(UIScreen::mainScreen().bounds());
  if (needCircleCrop)
    path.appendPath(UIBezierPath::bezierPathWithArcCenter(containerView.center(), cropRect.size.width / 2, 0, 2 * M_PI, false));
  else
    path.appendPath(UIBezierPath::bezierPathWithRect(cropRect));
  auto layer = std::make_shared<CAShapeLayer>();
  layer->setPath(path.CGPath());
  layer->setFillRule(kCAFillRuleEvenOdd);  // the crop area stays clear
  layer->setFillColor(UIColor::blackColor());
  layer->setOpacity(0.5);
  view.layer()->addSublayer(layer);
}

std::shared_ptr<UIImage> VNQMImageCropManager::cropImageView(UIImageView& imageView, const CGRect& rect, double zoomScale,
                                                             const UIView& containerView) {
  auto image = imageView.image();
  auto source = image ? image->CGImage() : nullptr;
  if (!source) return nullptr;
  // Both centres are in the container's coordinates: `p` is the picture's, `zero` the crop
  // frame's.
  const CGRect imageRect = imageView.convertRect(imageView.bounds(), &containerView);
  const CGPoint p = CGPointMake(CGRectGetMidX(imageRect), CGRectGetMidY(imageRect));
  const CGRect container = containerView.frame();
  // Taking the margin off the width leaves the frame's left plus right edge, and half of that is
  // its middle. For a container 375 wide and a frame at 20, 300 wide: 375 - 320 - 20 = 35, and
  // (375 - 35) / 2 = 170, which is 20 + 150. The y is the container's centre, so the frame has to
  // be centred vertically.
  const double xMargin = container.size.width - CGRectGetMaxX(rect) - rect.origin.x;
  const CGPoint zero = CGPointMake((container.size.width - xMargin) / 2, containerView.center().y);
  CGAffineTransform transform = CGAffineTransformTranslate(CGAffineTransformIdentity, p.x - zero.x, p.y - zero.y);
  // Scaling after the translation in this call order leaves the offset in screen points; it is not
  // multiplied by the zoom.
  transform = CGAffineTransformScale(transform, zoomScale, zoomScale);
  const double scale = UIScreen::mainScreen().scale();
  auto bitmap = newTransformedImage(transform, *source, image->size(), rect.size.width * scale, rect.size,
                                    imageView.frame().size);
  if (!bitmap) return nullptr;
  return VNQMImageManager::manager()->fixOrientation(UIImage::imageWithCGImage(bitmap, scale, UIImageOrientation::Up));
}

std::shared_ptr<CGImage> VNQMImageCropManager::newTransformedImage(const CGAffineTransform& transform,
                                                                   const CGImage& sourceImage, CGSize sourceSize,
                                                                   double outputWidth, CGSize cropSize, CGSize imageViewSize) {
  auto scaled = newScaledImage(sourceImage, sourceSize);
  // A crop without width or height is refused here, before it is used as a divisor below.
  if (!scaled || cropSize.width <= 0 || cropSize.height <= 0) return nullptr;
  // Keeps the crop's aspect: a 300 by 150 frame at 900 pixels across gives 0.5 * 900 = 450 pixels
  // down. Fractions are cut off when the bitmap is made.
  const double outputHeight = cropSize.height / cropSize.width * outputWidth;
  auto context = CGBitmapContextCreate(size_t(outputWidth), size_t(outputHeight), 8, 0, CGColorSpaceCreateDeviceRGB(),
                                       kScaledBitmapInfo);
  if (!context) return nullptr;
  // Starts fully transparent, so any part of the frame the picture does not reach stays clear.
  context->fillRect(CGRectMake(0, 0, outputWidth, outputHeight), CGColor{0, 0, 0, 0});
  // Around the crop's centre, y down for the on-screen transform, then y up again to draw.
  scaleCTM(*context, outputWidth / cropSize.width, outputHeight / cropSize.height);
  context->translateCTM(cropSize.width / 2, cropSize.height / 2);
  // The two flips cancel for the picture but not for the offset between them: with an offset of 10
  // down the screen, the picture's centre lands at y = -10, which is below the middle in this y-up
  // context.
  scaleCTM(*context, 1, -1);
  context->concatCTM(transform);
  scaleCTM(*context, 1, -1);
  CGContextDrawImage(*context,
                     CGRectMake(-imageViewSize.width / 2, -imageViewSize.height / 2, imageViewSize.width, imageViewSize.height),
                     *scaled);
  return CGBitmapContextCreateImage(*context);
}

std::shared_ptr<CGImage> VNQMImageCropManager::newScaledImage(const CGImage& source, CGSize size) {
  const double w = size.width, h = size.height;
  auto context = CGBitmapContextCreate(size_t(w), size_t(h), 8, 0, CGColorSpaceCreateDeviceRGB(), kScaledBitmapInfo);
  if (!context) return nullptr;
  context->setInterpolationQuality(CGInterpolationQuality::None);
  // The shift by half the size and the rectangle starting at minus half cancel out, so the source
  // fills the bitmap from corner to corner.
  context->translateCTM(w / 2, h / 2);
  CGContextDrawImage(*context, CGRectMake(-w / 2, -h / 2, w, h), source);
  return CGBitmapContextCreateImage(*context);
}

std::shared_ptr<UIImage> VNQMImageCropManager::circularClipImage(const std::shared_ptr<UIImage>& image) {
  auto pixels = image ? image->uprightCGImage() : nullptr;
  if (!pixels) return image;
  const double scale = UIScreen::mainScreen().scale();
  const CGRect rect = CGRectMake(0, 0, image->size().width, image->size().height);
  // Also keeps the `1 / rx` and `1 / ry` below from dividing by zero.
  if (rect.size.width <= 0 || rect.size.height <= 0) return image;
  CGContext context(rect.size, scale);
  // The ellipse is the unit circle stretched over the bounds.
  CGPath circle;
  CGPathAddArc(circle, 0, 0, 1, 0, 2 * M_PI, false);
  const double rx = rect.size.width / 2, ry = rect.size.height / 2;
  context.translateCTM(rx, ry);
  scaleCTM(context, rx, ry);
  context.clipToPath(circle);
  // Undoes the stretch and the shift in reverse order; the clip stays where it was set, and the
  // picture can be drawn in plain bounds. For 200 by 100 the radii are 100 and 50.
  scaleCTM(context, 1 / rx, 1 / ry);
  context.translateCTM(-rx, -ry);
  context.drawImage(*pixels, rect);
  return UIImage::imageWithCGImage(context.makeImage(), scale, UIImageOrientation::Up);
}
