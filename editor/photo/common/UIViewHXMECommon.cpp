/*
 * Captures views as images, samples a colour, and sets up corner rounding and shadow paths on a
 * view's layer. Captures and samples both go through UIViewRenderer and differ only in the canvas
 * they shift the view into. The shadow functions compute a path from the bounds and shadow radius
 * of the moment, so they have to be called again after either changes.
 */
#include "editor/photo/common/UIViewHXMECommon.h"

#include "platform/graphics/CGBitmapContext.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewRenderer.h"

std::shared_ptr<UIImage> HXME_captureImage(UIView& view) { return HXME_captureImageAtFrame(view, CGRectZero); }

std::shared_ptr<UIImage> HXME_captureImageAtFrame(UIView& view, const CGRect& rect) {
  const CGRect bounds = view.bounds();
  // The zero rectangle draws the tree at the bounds' origin, in a canvas of their size.
  const CGRect canvas = rect == CGRectZero
                            ? CGRectMake(-bounds.origin.x, -bounds.origin.y, bounds.size.width, bounds.size.height)
                            : rect;
  const double scale = UIScreen::mainScreen().scale();
  // The scale is used twice, for the pixels drawn and for the image's own scale, so the size in
  // points stays that of the canvas: 40 x 25 points at scale 2 gives 80 x 50 pixels.
  return UIImage::imageWithCGImage(UIViewRenderer::renderView(view, canvas, scale), scale);
}

UIColor HXME_colorOfPoint(UIView& view, CGPoint point) {
  auto context = CGBitmapContextCreate(1, 1, 8, 4, CGColorSpaceCreateDeviceRGB(),
                                       uint32_t(CGImageAlphaInfo::PremultipliedLast));
  // Moves the asked point onto the bitmap's only pixel; the rest of the view falls outside and is
  // dropped.
  context->translateCTM(-point.x, -point.y);
  UIViewRenderer::renderInContext(view, *context);
  const auto p = context->bitmapBytes();
  // The components stay multiplied by alpha: pure red at half opacity reads as about 0.5 red with
  // 0.5 alpha.
  return UIColor::colorWithRed(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0);
}

namespace {
// A negative radius counts as 0. With masks false the layer's masking is left as the caller set
// it, both when rounding and when undoing.
void setCornerRadius(UIView& view, float radius, bool masks) {
  auto layer = view.layer();
  const bool rounded = radius > 0;
  if (masks) layer->setMasksToBounds(rounded);
  layer->setCornerRadius(rounded ? radius : 0);
  layer->setShouldRasterize(rounded);
  // A rasterised layer is cached as a bitmap at this scale; at 1 it would look blurred on a denser
  // screen.
  layer->setRasterizationScale(rounded ? UIScreen::mainScreen().scale() : 1);
}
}  // namespace

void HXME_setCornerRadius(UIView& view, float radius) { setCornerRadius(view, radius, true); }
void HXME_setCornerRadiusWithoutMasks(UIView& view, float radius) { setCornerRadius(view, radius, false); }

void HXME_updateSquareShadow(UIView& view) {
  auto layer = view.layer();
  const double s = layer->shadowRadius(), w = view.bounds().size.width, h = view.bounds().size.height;
  // Clears a path left by an earlier call with a larger radius.
  if (s == 0) return layer->setShadowPath(std::nullopt);
  // Each band is s thick and lies half outside, half inside its edge. For 100 x 60 with s 4 the
  // top band is (2, -2, 96, 4), the left (-2, 0, 4, 56), the right (98, 4, 4, 56) and the bottom
  // (0, 58, 96, 4).
  auto path = UIBezierPath::bezierPathWithRect(CGRectMake(s / 2, -s / 2, w - s, s));
  path.appendPath(UIBezierPath::bezierPathWithRect(CGRectMake(-s / 2, 0, s, h - s)));
  path.appendPath(UIBezierPath::bezierPathWithRect(CGRectMake(w - s / 2, s, s, h - s)));
  path.appendPath(UIBezierPath::bezierPathWithRect(CGRectMake(0, h - s / 2, w - s, s)));
  path.setLineJoinStyle(CGLineJoin::Round);
  layer->setShadowPath(path.CGPath());
}

void HXME_updateCircleShadow(UIView& view) {
  auto layer = view.layer();
  const double s = layer->shadowRadius();
  const CGRect bounds = view.bounds();
  if (s == 0) return layer->setShadowPath(std::nullopt);
  // The corner radius is half the width before growing: 100 x 60 with s 4 gives the rectangle (-2,
  // -2, 104, 64) with radius 50.
  auto path = UIBezierPath::bezierPathWithRoundedRect(CGRectInset(bounds, -s / 2, -s / 2), bounds.size.width / 2);
  path.setLineJoinStyle(CGLineJoin::Round);
  layer->setShadowPath(path.CGPath());
}
