/*
 * Draws a dimmed mask around a clear square window, marks the window's four corners and runs a
 * repeating sweep on a scan line layer. The window's rectangle is kept in cropRect_, which the
 * constructor, setFrame and layoutSubviews recompute from the bounds. Drawing and scan line
 * placement only read it, so a size change has to pass through one of these before either is
 * right.
 */
#include "plugins/barcode/ZPBarcodeOverlayView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/ui/CABasicAnimation.h"
#include "plugins/barcode/ScanlineLayer.h"

namespace {
constexpr float kCropFactor = 0.6f;
constexpr float kArmFactor = 0.1f;

// `rect` filled except where `hole` is, which stays as it was (clear in a fresh overlay).
void fillAround(CGContext& context, const CGRect& rect, const CGRect& hole, const CGColor& color) {
  // With no window inside `rect`, the whole of it is filled. Past this check the hole must lie
  // within `rect`, or some band sizes below turn negative; drawRect ensures that by intersecting
  // first.
  if (CGRectIsNull(hole) || hole.size.width <= 0 || hole.size.height <= 0) return context.fillRect(rect, color);
  const double left = rect.origin.x, top = rect.origin.y;
  const double right = left + rect.size.width, bottom = top + rect.size.height;
  const double hl = hole.origin.x, ht = hole.origin.y, hr = hl + hole.size.width, hb = ht + hole.size.height;
  // The four bands share edges but do not overlap: top and bottom take the full width, left and
  // right only the hole's height. The mask is translucent, so a strip filled twice would come out
  // darker.
  context.fillRect(CGRect{{left, top}, {rect.size.width, ht - top}}, color);
  context.fillRect(CGRect{{left, hb}, {rect.size.width, bottom - hb}}, color);
  context.fillRect(CGRect{{left, ht}, {hl - left, hb - ht}}, color);
  context.fillRect(CGRect{{hr, ht}, {right - hr, hb - ht}}, color);
}

// An open polyline of horizontal and vertical segments, butt ends and mitred joints.
void strokeAxisPolyline(CGContext& context, const std::vector<CGPoint>& points, const CGColor& color, double width) {
  const double half = width / 2;
  // Written as i + 1 so that an empty list does not wrap size() - 1 round to a huge count. Fewer
  // than two points draw nothing.
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    CGPoint a = points[i], b = points[i + 1];
    const bool horizontal = a.y == b.y;
    // Joints (not the ends) reach half a width past the point.
    const double extendA = i > 0 ? half : 0, extendB = i + 2 < points.size() ? half : 0;
    if (horizontal) {
      // The sign makes a joint extend away from its segment whichever way that runs. For width 4,
      // a segment from x 42 (a joint) to x 64 (an end) fills 40 to 64.
      const double sign = b.x >= a.x ? 1 : -1;
      const double x0 = a.x - sign * extendA, x1 = b.x + sign * extendB;
      context.fillRect(CGRect{{std::min(x0, x1), a.y - half}, {std::abs(x1 - x0), width}}, color);
    } else {
      const double sign = b.y >= a.y ? 1 : -1;
      const double y0 = a.y - sign * extendA, y1 = b.y + sign * extendB;
      context.fillRect(CGRect{{a.x - half, std::min(y0, y1)}, {width, std::abs(y1 - y0)}}, color);
    }
  }
}
}  // namespace

ZPBarcodeOverlayView::ZPBarcodeOverlayView(const CGRect& frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
  scanLineLayer_ = std::make_shared<ScanlineLayer>();
  // The base constructor cannot reach this class's setFrame, so the first window is computed here.
  updateCropRect();
}

double ZPBarcodeOverlayView::getCropSize(CGSize size) {
  const double side = std::min(size.width, size.height);
  const double crop = side * static_cast<double>(kCropFactor);
  if (crop > 640) return 640;
  if (crop >= 240) return crop;
  // A short side of 320 gives 192, which is raised to 240. Below 240 that minimum would not fit,
  // so a side of 200 stays 200 and its margin is 0.
  return side < 240 ? side : 240;
}

CGPoint ZPBarcodeOverlayView::getMarginWithCropSize(double cropSize, CGSize size) {
  return {(size.width - cropSize) / 2, (size.height - cropSize) / 2};
}

CGPoint ZPBarcodeOverlayView::getPaddingWithMargin(CGPoint margin) { return {margin.x + 2, margin.y + 2}; }

double ZPBarcodeOverlayView::cornerArm(double cropSize) { return cropSize * static_cast<double>(kArmFactor); }

void ZPBarcodeOverlayView::setFrame(const CGRect& frame) {
  // The base call comes first because updateCropRect reads bounds().
  UIView::setFrame(frame);
  updateCropRect();
}

void ZPBarcodeOverlayView::updateCropRect() {
  const CGSize size = bounds().size;
  const double crop = getCropSize(size);
  const CGPoint margin = getMarginWithCropSize(crop, size);
  cropRect_ = CGRect{margin, {crop, crop}};
}

CGRect ZPBarcodeOverlayView::scanLineFrame() const {
  const double crop = cropRect_.size.width;
  const CGPoint padding = getPaddingWithMargin(cropRect_.origin);
  // A 240 window at (40, 120) puts the line at (42, 122), 236 wide and 4 high, along the top of
  // the area drawRect leaves clear.
  return CGRect{padding, {crop - 4, 4}};
}

void ZPBarcodeOverlayView::layoutSubviews() {
  updateCropRect();
  scanLineLayer_->setFrame(scanLineFrame());
  scanLineLayer_->setScanbarColor(style_.scanbarColor);
}

void ZPBarcodeOverlayView::startScanline() {
  // updateCropRect does not move the line's layer, so its frame is refreshed before the sweep
  // starts.
  scanLineLayer_->setFrame(scanLineFrame());
  auto sweep = CABasicAnimation::animationWithKeyPath("transform.translation.y");
  sweep->setFromValue(static_cast<float>(0));
  // The line starts 2 below the crop's top and is 4 high, so moving it by crop - 6 brings its
  // lower edge to the crop's bottom: 2 + 234 + 4 = 240.
  sweep->setToValue(static_cast<float>(cropRect_.size.width - 6));
  sweep->setDuration(3);
  sweep->setAutoreverses(true);
  sweep->setRepeatCount(100000000.0f);
  layer()->insertSublayer(scanLineLayer_, 0);
  // The fixed key makes a repeated start replace the running sweep instead of adding a second one.
  scanLineLayer_->addAnimation(sweep, "animation");
}

// Only the sweep goes. The layer stays in the tree, so the line rests at its untranslated place at
// the top.
void ZPBarcodeOverlayView::stopScanline() { scanLineLayer_->removeAllAnimations(); }

void ZPBarcodeOverlayView::drawRect(CGContext& context, CGRect rect) {
  const UIColor corner = style_.frameColor.value_or(UIColor{1, 0, 0, 1});
  const CGColor cornerColor{corner.red, corner.green, corner.blue, corner.alpha};
  const double width = bounds().size.width, height = bounds().size.height;
  const double crop = cropRect_.size.width;
  const double mx = cropRect_.origin.x, my = cropRect_.origin.y;
  const double arm = cornerArm(crop);
  // The mask everywhere but the window, which stays clear.
  fillAround(context, rect, CGRectIntersection(CGRect{{mx + 2, my + 2}, {crop - 4, crop - 4}}, rect), CGColor{0, 0, 0, 0.6});
  // Right and bottom points are mirrored through the view's size, which holds because the window
  // is centred: at 320 wide the right line is at 320 - 40 - 2 = 278. The corner is each list's
  // middle point, so strokeAxisPolyline treats it as the joint.
  const std::vector<std::vector<CGPoint>> corners = {
      {{mx + 2, my + arm}, {mx + 2, my + 2}, {mx + arm, my + 2}},
      {{width - mx - arm, my + 2}, {width - mx - 2, my + 2}, {width - mx - 2, my + arm}},
      {{mx + 2, height - my - arm}, {mx + 2, height - my - 2}, {mx + arm, height - my - 2}},
      {{width - mx - arm, height - my - 2}, {width - mx - 2, height - my - 2}, {width - mx - 2, height - my - arm}},
  };
  for (const auto& polyline : corners) strokeAxisPolyline(context, polyline, cornerColor, 4);
}
