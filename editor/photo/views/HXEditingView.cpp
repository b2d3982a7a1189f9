/*
 * Shows a picture in two nested scroll views, lets the user crop it, and renders the edited
 * result. The outer view zooms a container, clippingView_ inside it zooms and turns the picture,
 * and the crop grid lies above both. setClipping opens or closes crop mode, cancelClipping closes
 * it and rolls the crop back, and both report to the delegate around their animations. In crop
 * mode the grid and clippingView_ keep each other in step through callbacks, with running gestures
 * held as bits in editedOperation_. createEditImage turns the on-screen geometry into pixels and
 * renders on a background queue.
 */
#include "editor/photo/views/HXEditingView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "editor/photo/bars/HXExtraAspectRatioProtocol.h"
#include "editor/photo/bars/VNScaleSizeModel.h"
#include "editor/photo/brushes/UIImageHXBlurryBrush.h"
#include "editor/photo/common/HXRoundRect.h"
#include "editor/photo/common/UIViewHXMECommon.h"
#include "editor/photo/views/HXClippingView.h"
#include "editor/photo/views/HXEditingViewControllerLink.h"
#include "editor/photo/views/HXEditingViewDelegate.h"
#include "editor/photo/views/HXGridView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AVMakeRectWithAspectRatioInsideRect.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
constexpr double kFade = 0.1;
constexpr double kMove = 0.25;
// Half of kMove, and used as both delay and duration when closing, so the zoom that starts 0.125 s
// into the 0.25 s move ends together with it.
constexpr double kZoom = 0.125;
constexpr double kEditingEndedDelay = 0.25;
constexpr double kMargin = 20;

CGRect fit(CGSize size, const CGRect& rect) { return AVMakeRectWithAspectRatioInsideRect(size, rect); }

// Truncation toward zero as a 32-bit integer; values outside (and NaN) are held to the range.
int32_t truncate32(double v) {
  // NaN has to be caught first: std::clamp would pass it through, and converting it to an integer
  // is undefined.
  if (std::isnan(v)) return 0;
  return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

// Edges less than `tolerance` (a point on screen, in pixels) from the picture's edges are
// put on them: the frames are rounded to whole points, which otherwise leaves the crop of a
// whole picture a few pixels short of it.
CGRect snapToPicture(CGRect crop, CGSize pixels, double tolerance) {
  // Width grows before x is cleared, so the right edge stays where it was; a negative x shrinks
  // the width in the same way. With a 1000 px picture and tolerance 2, x = 1 and width = 998
  // become 0 and 999, and the right-edge test below then makes the width 1000.
  if (crop.origin.x < tolerance) crop.size.width += crop.origin.x, crop.origin.x = 0;
  if (crop.origin.y < tolerance) crop.size.height += crop.origin.y, crop.origin.y = 0;
  // Runs after the left edge is settled, because the new width is measured from the final origin.
  if (std::abs(pixels.width - CGRectGetMaxX(crop)) < tolerance) crop.size.width = pixels.width - crop.origin.x;
  if (std::abs(pixels.height - CGRectGetMaxY(crop)) < tolerance) crop.size.height = pixels.height - crop.origin.y;
  return crop;
}

// One frame of the render: crop, turn, then the edit layers over it; null when cropping fails.
std::shared_ptr<UIImage> renderFrame(const std::shared_ptr<UIImage>& frame, CGRect crop, double radians,
                                     const std::shared_ptr<UIImage>& overlay) {
  auto out = HXME_cropInRect(frame, crop);
  if (!out) return nullptr;
  // The turn comes after the crop, so `crop` is in the coordinates of the unturned picture. The
  // overlay is stretched to the turned size, which is why it goes on last.
  if (radians > 0) out = HXME_imageRotatedByRadians(*out, radians);
  if (out && overlay) {
    if (auto layers = HXME_scaleToFillSize(overlay, out->size())) out = HXME_mergeimages(out, {layers});
  }
  return out;
}
}  // namespace

// setUp is a separate step because it hands shared pointers to this view to its delegates, and
// those need the object to be owned by a shared_ptr already.
std::shared_ptr<HXEditingView> HXEditingView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<HXEditingView>(frame);
  view->setUp();
  return view;
}

// Drops the delayed end-of-editing block, and undoes the registration of clippingView_ made at the
// end of setUp.
HXEditingView::~HXEditingView() {
  HXCancelDispatchAfter(maskViewBlock_);
  clearProtocolxecutor(*this);
}

void HXEditingView::setUp() {
  auto self = selfAs<HXEditingView>();
  setBackgroundColor(UIColor::clearColor());
  setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(self));
  panGestureRecognizer()->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self));
  pinchGestureRecognizer()->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self));
  setClipsToBounds(true);
  setMaximumZoomScale(2.5);
  setMinimumZoomScale(1);
  editToolbarDefaultHeight_ = 44;
  defaultMaximumZoomScale_ = 2.5;
  extraSafeAreaInsets_ = {};

  // The container is the one view that the outer scroll view scales. The grid and the label are
  // added beside it, not inside it, so the outer zoom does not scale them.
  auto container = std::make_shared<UIView>(bounds());
  container->setBackgroundColor(UIColor::clearColor());
  addSubview(container);
  clipZoomView_ = container;

  clippingView_ = HXClippingView::initWithFrame(bounds());
  clippingView_->setClippingDelegate(std::static_pointer_cast<HXClippingViewDelegate>(self));
  container->addSubview(clippingView_);

  auto grid = HXGridView::initWithFrame(bounds());
  grid->setDelegate(std::static_pointer_cast<HXGridViewDelegate>(self));
  grid->setAlpha(0);
  addSubview(grid);
  gridView_ = grid;

  // The minimum is set before the maximum. Each setter skips its check against the other limit
  // while its own stored value is still zero, which is what lets this first pair through.
  setClippingMinSize(CGSizeMake(80, 80));
  setClippingMaxRect(refer_clippingRect());

  auto option = VNQMImageManager::manager()->option();
  // The label is built only when there is no option or the option does not ask for a resize, so
  // imagePixel() can be null and the methods that use it test for that.
  if (!option || !option->resize) {
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, bounds().size.width - 40, 30));
    label->setNumberOfLines(1);
    label->setTextAlignment(1);  // centred
    label->setFont(UIFont::boldSystemFontOfSize(13));
    label->setTextColor(UIColor::whiteColor());
    label->setHighlighted(true);
    label->setHighlightedTextColor(UIColor::whiteColor());
    label->layer()->setShadowColor(UIColor::blackColor());
    label->layer()->setShadowOpacity(1);
    label->layer()->setShadowOffset(CGSizeZero);
    label->layer()->setShadowRadius(8);
    label->setAlpha(0);
    addSubview(label);
    imagePixel_ = label;
  }
  // Needs clippingView_ to exist, as does setSubViewData, which reads its zoom scale.
  setHx_protocolxecutor(*this, clippingView_);
  setSubViewData();
}

bool HXEditingView::isFixedSizeCrop() const {
  // The link is set exactly in the controller's fixed-size crop mode; a crop option left in
  // the manager by an earlier flow does not make a full editor one.
  auto option = VNQMImageManager::manager()->option();
  return controller() && option && option->isCropMode();
}

void HXEditingView::tell(std::optional<Done> (HXEditingViewDelegate::*event)(HXEditingView&)) {
  // Holds a reference to this view for the length of the call, so a delegate that lets go of its
  // last one does not destroy the view halfway through.
  auto self = selfAs<HXEditingView>();
  if (auto d = clippingDelegate()) ((*d).*event)(*this);
}

// The bottom also leaves room for the toolbar. With no extra safe area the insets are 20, 20, 64
// and 20, so a 400x800 view gives a crop area of 360x716 at (20, 20).
UIEdgeInsets HXEditingView::refer_clippingInsets() const {
  const UIEdgeInsets& e = extraSafeAreaInsets_;
  return {e.top + kMargin, e.left + kMargin, editToolbarDefaultHeight_ + kMargin + e.bottom, e.right + kMargin};
}

CGRect HXEditingView::refer_clippingRect() const { return UIEdgeInsetsInsetRect(bounds(), refer_clippingInsets()); }

// ---- picture and crop frame ----

void HXEditingView::setImage(const std::shared_ptr<UIImage>& image, const std::vector<double>& durations) {
  image_ = image;
  auto grid = gridView();
  if (image) {
    imageSize_ = image->size();
    const CGRect f = HXRoundRect(fit(imageSize_, bounds()));
    if (grid) {
      grid->setAspectRatioHorizontally(imageSize_.width > imageSize_.height);
      grid->setControlSize(f.size);
      grid->setGridRect(f);
    }
    if (auto label = imagePixel()) label->setCenter({CGRectGetMidX(f), CGRectGetMidY(f)});
    // Raises the limit for pictures that leave empty bands, so there is still zoom left once
    // fixedLongImage has filled the width. A 1000x4000 picture in a 400x800 view is fitted to
    // 200x800, so the limit is 2.5 * 400 / 200 = 5, while fixedLongImage already uses 2.
    defaultMaximumZoomScale_ = f.size.width < f.size.height ? 2.5 * frame().size.width / f.size.width
                                                            : 2.5 * frame().size.height / f.size.height;
    setMaximumZoomScale(defaultMaximumZoomScale_);
    clippingView_->setFrame(f);
  }
  clippingView_->setImage(image, durations);
  // The size the uncropped picture takes in the crop area, which updateImagePixelText uses to turn
  // grid points into pixels. setClippingMaxRect recomputes it whenever it accepts a new area.
  referenceSize_ = fit(clippingView_->frame().size, clippingMaxRect_).size;
  fixedLongImage();
}

// Makes one rectangle the crop for the grid, clippingView_ and the label together. The limits
// apply only in crop mode; when closing, clipping_ is already false and the rectangle may fill the
// whole bounds.
void HXEditingView::setClippingRect(const CGRect& rect) {
  CGRect r = rect;
  if (clipping_) {
    // The safe area may have changed since the last call, so the allowed area is refreshed before
    // the rectangle is held to it.
    setClippingMaxRect(refer_clippingRect());
    const CGRect m = clippingMaxRect_;
    r.origin.y = std::max(r.origin.y, CGRectGetMinY(m));
    if (r.origin.y + r.size.height > CGRectGetMaxY(m)) r.size.height = m.size.height;
    r.origin.x = std::max(r.origin.x, CGRectGetMinX(m));
    if (r.origin.x + r.size.width > CGRectGetMaxX(m)) r.size.width = m.size.width;
    // A crop smaller than the current minimum lowers the minimum, so that the limit does not
    // contradict the rectangle being set.
    clippingMinSize_ = {std::min(clippingMinSize_.width, r.size.width), std::min(clippingMinSize_.height, r.size.height)};
  }
  clippingRect_ = r;
  if (auto grid = gridView()) grid->setGridRect(r);
  const UIEdgeInsets i = refer_clippingInsets();
  // The crop area is off centre because the toolbar takes space at the bottom. With plain insets
  // of 20 and 64 the offset is (0, 44); outside crop mode it is zero.
  clippingView_->setOffsetSuperCenter(clipping_ ? CGPointMake(i.right - i.left, i.bottom - i.top) : CGPointZero);
  clippingView_->setCropRect(r);
  centreLabelOnGrid();
}

void HXEditingView::setClippingMinSize(CGSize size) {
  // Once a minimum exists, a new one must be smaller than the crop area in both directions,
  // otherwise the call is ignored.
  if (clippingMinSize_ != CGSizeZero &&
      !(size.width < clippingMaxRect_.size.width && size.height < clippingMaxRect_.size.height))
    return;
  const CGSize clip = clippingView_->frame().size;
  // The picture is fitted both upright and on its side, so that the minimum can still be met after
  // a quarter turn. A 400x40 strip in a 360x716 area fits as 360x36 or 71.6x716, so a requested
  // 80x80 becomes 71.6x36.
  const CGSize a = fit(clip, refer_clippingRect()).size;
  const CGSize b = fit(CGSizeMake(clip.height, clip.width), refer_clippingRect()).size;
  clippingMinSize_ = {std::min({a.width, b.width, size.width}), std::min({a.height, b.height, size.height})};
  if (auto grid = gridView()) grid->setControlMinSize(clippingMinSize_);
}

void HXEditingView::setClippingMaxRect(const CGRect& rect) {
  // Once a maximum exists, a rectangle that does not exceed the minimum in both directions is
  // ignored, which keeps the maximum above the minimum.
  if (clippingMaxRect_ != CGRectZero &&
      !(rect.size.width > clippingMinSize_.width && rect.size.height > clippingMinSize_.height))
    return;
  const CGRect c = refer_clippingRect();
  CGRect r = rect;
  r.origin.y = std::max(r.origin.y, CGRectGetMinY(c));
  r.origin.x = std::max(r.origin.x, CGRectGetMinX(c));
  if (r.origin.y + r.size.height > CGRectGetMaxY(c)) r.size.height = c.size.height;
  if (r.origin.x + r.size.width > CGRectGetMaxX(c)) r.size.width = c.size.width;
  clippingMaxRect_ = r;
  if (auto grid = gridView()) grid->setControlMaxRect(r);
  clippingView_->setEditRect(r);
  referenceSize_ = fit(clippingView_->frame().size, r).size;
}

void HXEditingView::centreLabelOnGrid() {
  auto label = imagePixel();
  auto grid = gridView();
  if (!label || !grid) return;
  const CGRect g = grid->gridRect();
  label->setCenter({CGRectGetMidX(g), CGRectGetMidY(g)});
}

void HXEditingView::setOverlaysAlpha(double alpha) {
  if (auto grid = gridView()) grid->setAlpha(alpha);
  if (auto label = imagePixel()) label->setAlpha(alpha);
}

// ---- clipping mode ----

void HXEditingView::setClipping(bool clipping, bool animated) {
  if (!image_) return;
  auto self = selfAs<HXEditingView>();
  std::weak_ptr<HXEditingView> weak = self;
  auto grid = gridView();
  editedOperation_ = 0;
  clipping_ = clipping;
  clippingView_->setUseGesture(clipping);
  // Remembers the ratio that cancel() puts back. A default still waiting for its first use counts
  // as that ratio, since finishOpening is about to apply it.
  old_aspectRatio_ = clipping && onceDefaultAspectRatioIndex_ != 0 ? onceDefaultAspectRatioIndex_
                                                                    : (grid ? grid->aspectRatio() : 0);
  if (clipping) {
    tell(&HXEditingViewDelegate::hx_EditingViewWillAppearClip);
    UIView::animateWithDuration(animated ? kZoom : 0, [weak] {
      auto self = weak.lock();
      if (!self) return;
      // The outer zoom goes to its minimum and is pinned there by making the maximum equal to it.
      // Crop mode compares the grid's rectangle directly with clippingView_'s frame, which only
      // works while the container is not scaled.
      self->setZoomScale(self->minimumZoomScale());
      self->setMaximumZoomScale(self->minimumZoomScale());
      self->resetContentSize();
      // Must follow resetContentSize, which updates both the extra insets and the content inset
      // read here.
      self->setContentOffset({self->extraSafeAreaInsets_.left - self->contentInset().left,
                              self->extraSafeAreaInsets_.top - self->contentInset().top});
    });
    // The rectangle is worked out when the block runs, not here, so it uses the insets that
    // resetContentSize has just refreshed.
    const auto fitIntoCropArea = [weak] {
      if (auto self = weak.lock()) self->setClippingRect(fit(self->clippingView_->frame().size, self->refer_clippingRect()));
    };
    if (animated) {
      if (grid && grid->gridRect() != clippingView_->frame()) grid->setShowMaskLayer(false);
      // The crop frame moves for 0.25 s, then the grid and label fade in for another 0.25 s, and
      // finishOpening runs only after that.
      UIView::animateWithDuration(kMove, fitIntoCropArea, [weak](bool) {
        UIView::animateWithDuration(kMove, [weak] {
          if (auto self = weak.lock()) self->setOverlaysAlpha(1);
        }, [weak](bool) {
          if (auto self = weak.lock()) self->finishOpening();
        });
      });
    } else {
      fitIntoCropArea();
      setOverlaysAlpha(1);
      finishOpening();
    }
    updateImagePixelText();
    return;
  }
  tell(&HXEditingViewDelegate::hx_EditingViewWillDisappearClip);
  // Lifts the pin that opening put on the outer maximum. Without it fixedLongImage could not zoom
  // a narrow picture up to the view's width.
  applyOuterZoomLimit();
  clippingView_->setClipsToBounds(true);
  const auto fitIntoBounds = [weak] {
    if (auto self = weak.lock()) self->setClippingRect(fit(self->clippingView_->frame().size, self->bounds()));
  };
  if (!animated) {
    setOverlaysAlpha(0);
    fitIntoBounds();
    fixedLongImage();
    tell(&HXEditingViewDelegate::hx_EditingViewDidDisappearClip);
    return;
  }
  // The overlays fade for 0.1 s, then the move and the delayed zoom share the next 0.25 s, so the
  // delegate hears of the end after about 0.35 s.
  UIView::animateWithDuration(kFade, [weak] {
    if (auto self = weak.lock()) self->setOverlaysAlpha(0);
  }, [weak, fitIntoBounds](bool) {
    UIView::animateWithDuration(kMove, fitIntoBounds);
    UIView::animateWithDuration(kZoom, kZoom, UIViewAnimationOptionCurveEaseOut, [weak] {
      if (auto self = weak.lock()) self->fixedLongImage();
    }, [weak](bool) {
      if (auto self = weak.lock()) self->tell(&HXEditingViewDelegate::hx_EditingViewDidDisappearClip);
    });
  });
}

void HXEditingView::finishOpening() {
  auto self = selfAs<HXEditingView>();
  clippingView_->setClipsToBounds(false);
  auto grid = gridView();
  // A waiting default ratio is used once: it is applied after the delegate has been told, then
  // cleared, so later openings keep whatever ratio the grid has. With none waiting, clippingView_
  // is first matched to the grid's current rectangle.
  if (onceDefaultAspectRatioIndex_ != 0) {
    tell(&HXEditingViewDelegate::hx_EditingViewDidAppearClip);
    if (grid) grid->setAspectRatio(onceDefaultAspectRatioIndex_, true);
    onceDefaultAspectRatioIndex_ = 0;
    return;
  }
  if (grid) hx_gridViewDidAspectRatio(*grid);
  tell(&HXEditingViewDelegate::hx_EditingViewDidAppearClip);
}

// Leaves crop mode like setClipping(false), with the same timing and delegate calls, but through
// cancel(), which restores the earlier crop and ratio instead of keeping the current one.
void HXEditingView::cancelClipping(bool animated) {
  auto self = selfAs<HXEditingView>();
  std::weak_ptr<HXEditingView> weak = self;
  editedOperation_ = 0;
  clipping_ = false;
  clippingView_->setUseGesture(false);
  tell(&HXEditingViewDelegate::hx_EditingViewWillDisappearClip);
  clippingView_->setClipsToBounds(true);
  if (!animated) {
    cancel();
    fixedLongImage();
    tell(&HXEditingViewDelegate::hx_EditingViewDidDisappearClip);
    return;
  }
  UIView::animateWithDuration(kFade, [weak] {
    if (auto self = weak.lock()) self->setOverlaysAlpha(0);
  }, [weak](bool) {
    UIView::animateWithDuration(kMove, [weak] {
      if (auto self = weak.lock()) self->cancel();
    });
    UIView::animateWithDuration(kZoom, kZoom, UIViewAnimationOptionCurveEaseOut, [weak] {
      if (auto self = weak.lock()) self->fixedLongImage();
    }, [weak](bool) {
      if (auto self = weak.lock()) self->tell(&HXEditingViewDelegate::hx_EditingViewDidDisappearClip);
    });
  });
}

void HXEditingView::cancel() {
  // Has to come first: the frame, angle and zoom scale read below are those clippingView_ has
  // after its own rollback.
  clippingView_->cancel();
  clippingRect_ = fit(clippingView_->frame().size, bounds());
  if (auto grid = gridView()) {
    grid->setAngle(clippingView_->angle());
    grid->setAspectRatioWithoutDelegate(old_aspectRatio_);
    grid->setGridRect(clippingView_->frame());
  }
  centreLabelOnGrid();
  applyOuterZoomLimit();
}

// Gives the outer view less zoom the more the inner one has used. With minimum 1 and default 2.5,
// an inner zoom at 80% of its top gives 1 + 2.5 - 2 = 1.5, at the top it gives 1, and at 20% the
// result of 3 is held to 2.5.
void HXEditingView::applyOuterZoomLimit() {
  const double m = minimumZoomScale(), d = defaultMaximumZoomScale_;
  const double z = clippingView_->zoomScale(), top = clippingView_->maximumZoomScale();
  setMaximumZoomScale(std::min(std::max(m + d - d * z / top, m), d));
}

void HXEditingView::reset() {
  if (!clipping_) return;
  // Does nothing when the ratio is fixed, so in that case the grid keeps its shape and the picture
  // is reset into the grid's present rectangle.
  setAspectRatioIndex(0);
  auto grid = gridView();
  if (fixedAspectRatio_ && grid) clippingView_->resetToRect(grid->gridRect());
  else clippingView_->reset();
}

// Takes the same branch as reset(), so the answer is about the reset that would really run; change
// the two together.
bool HXEditingView::canReset() const {
  if (!clipping_) return false;
  auto grid = gridView();
  if (fixedAspectRatio_ && grid) return clippingView_->canResetWithRect(grid->gridRect());
  return clippingView_->canReset();
}

void HXEditingView::rotate() {
  if (clipping_) clippingView_->rotateClockwise(true);
}

// ---- ratios ----

void HXEditingView::setDefaultAspectRatioIndex(uint64_t index) {
  defaultAspectRatioIndex_ = index;
  onceDefaultAspectRatioIndex_ = index;
}

void HXEditingView::setAspectRatioIndex(uint64_t index) {
  if (fixedAspectRatio_) return;
  onceDefaultAspectRatioIndex_ = 0;
  if (auto grid = gridView()) grid->setAspectRatio(index);
}

// Reports 0 for a fixed ratio, even though the grid may hold another value.
uint64_t HXEditingView::aspectRatioIndex() const {
  auto grid = gridView();
  return fixedAspectRatio_ || !grid ? 0 : grid->aspectRatio();
}

std::optional<std::vector<std::string>> HXEditingView::aspectRatioDescs() const {
  auto grid = gridView();
  if (fixedAspectRatio_ || !grid) return std::nullopt;
  return grid->aspectRatioDescs();
}

const std::vector<std::shared_ptr<HXExtraAspectRatioProtocol>>& HXEditingView::extraAspectRatioList() const {
  // Static because the method returns a reference, which must stay valid after the call when there
  // is no grid.
  static const std::vector<std::shared_ptr<HXExtraAspectRatioProtocol>> none;
  auto grid = gridView();
  return grid ? grid->extraAspectRatioList() : none;
}

void HXEditingView::setExtraAspectRatioList(std::vector<std::shared_ptr<HXExtraAspectRatioProtocol>> list) {
  if (auto grid = gridView()) grid->setExtraAspectRatioList(std::move(list));
}

// ---- outer scroll geometry ----

void HXEditingView::resetContentSize() {
  auto container = clipZoomView();
  if (!container) return;
  const CGRect c = container->frame();
  // clippingView_'s frame is in the container's unscaled coordinates, so only its proportions
  // count; fitting them into the scaled frame gives the size on screen.
  const CGSize f = fit(clippingView_->frame().size, c).size;
  const CGSize own = frame().size;
  const double w = std::max(own.width, f.width), h = std::max(own.height, f.height);
  const double ix = (w - c.size.width) * 0.5, iy = (h - c.size.height) * 0.5;
  // Empty space beside the picture already keeps it clear of the safe area, so only the shortfall
  // is added. A band of 30 under a safe top of 44 leaves 14, and a band of 150 leaves 0.
  const double vy = f.height < own.height ? (own.height - f.height) * 0.5 : 0;
  const double vx = f.width < own.width ? (own.width - f.width) * 0.5 : 0;
  const UIEdgeInsets safe = safeAreaInsets();
  extraSafeAreaInsets_ = {std::max(safe.top - vy, 0.0), std::max(safe.left - vx, 0.0), std::max(safe.bottom - vy, 0.0),
                          std::max(safe.right - vx, 0.0)};
  setContentInset({iy + extraSafeAreaInsets_.top, ix + extraSafeAreaInsets_.left, extraSafeAreaInsets_.bottom,
                   extraSafeAreaInsets_.right});
  setContentSize({w - ix, h - iy});
  setSubViewData();
}

void HXEditingView::setSubViewData() {
  const double zoom = zoomScale();
  // Dividing by the zoom keeps strokes equally thick on screen: at zoom 2 a line is 2.5 wide in
  // content units and shows as 5. The screen scale multiplies both zooms, because the scroll views
  // are nested.
  setDrawLineWidth(*this, 5 / zoom);
  setSplashLineWidth(*this, 25 / zoom);
  setScreenScale(*this, zoom * clippingView_->zoomScale());
}

void HXEditingView::fixedLongImage() {
  const double clipWidth = clippingView_->frame().size.width;
  // Zooms until the picture is as wide as the view, so a picture fitted to 200 in a 400 wide view
  // gets zoom 2. The test avoids dividing by zero before there is a frame.
  if (clipWidth > 0) setZoomScale(frame().size.width / clipWidth);
  setContentOffset({contentOffset().x, 0});
  resetContentSize();
  // Set again because resetContentSize has changed the insets. The extra insets cancel out, which
  // leaves the picture's own top left corner at the edge of the safe area.
  setContentOffset({extraSafeAreaInsets_.left - contentInset().left, extraSafeAreaInsets_.top - contentInset().top});
}

// Centres the container while it is smaller than the view: content 300 wide in a 400 wide view
// gets 50 added, so its centre is at 200. Larger content is centred within itself. It takes no
// account of insets, so scrollViewDidZoom clears them first.
void HXEditingView::refreshImageZoomViewCenter() {
  auto container = clipZoomView();
  if (!container) return;
  const CGSize own = frame().size, c = contentSize();
  const double dx = own.width > c.width ? (own.width - c.width) * 0.5 : 0;
  const double dy = own.height > c.height ? (own.height - c.height) * 0.5 : 0;
  container->setCenter({c.width * 0.5 + dx, c.height * 0.5 + dy});
}

// ---- pixel label ----

void HXEditingView::updateImagePixelText() {
  auto label = imagePixel();
  auto grid = gridView();
  if (!label || !grid || !image_) return;
  // The inner zoom relative to its starting value. With a 3600x4800 picture at scale 1 and a
  // reference size of 360x480, a 180x240 grid covers 1800x2400 pixels at k = 1 and 900x1200 at k =
  // 2.
  const double k = clippingView_->zoomScale() / clippingView_->first_minimumZoomScale();
  const CGSize g = grid->gridRect().size;
  const double scale = image_->scale();
  int64_t w = truncate32(g.width / k * (scale * imageSize_.width / referenceSize_.width));
  int64_t h = truncate32(g.height / k * (scale * imageSize_.height / referenceSize_.height));
  const auto& extras = grid->extraAspectRatioList();
  // Truncation can leave the two numbers slightly off the required ratio, so one is recomputed:
  // 1919x1080 at 16:9 becomes 1920x1080. The checks for positive values also rule out a division
  // by zero.
  if (isFixedSizeCrop() && extras.size() == 1) {
    if (auto ratio = std::dynamic_pointer_cast<VNScaleSizeModel>(extras.front());
        ratio && ratio->vn_aspectWidth() > 0 && ratio->vn_aspectHeight() > 0) {
      const int64_t aw = ratio->vn_aspectWidth(), ah = ratio->vn_aspectHeight();
      // The shorter side stays; the other follows the ratio.
      const bool widthFollows = aw >= ah ? w >= h : !(h >= w);
      if (widthFollows) w = aw * h / ah;
      else h = ah * w / aw;
    }
  }
  label->setText(std::to_string(truncate32(double(w))) + "x" + std::to_string(truncate32(double(h))));
  centreLabelOnGrid();
}

// ---- gesture tracking ----

void HXEditingView::beginEditing(uint64_t bit) {
  if (editedOperation_ == 0) {
    auto self = selfAs<HXEditingView>();
    if (auto d = clippingDelegate()) d->hx_EditingViewWillBeginEditing(*this);
  }
  editedOperation_ |= bit;
}

// Does not report the end of editing; the delayed blocks do that once every bit is clear.
void HXEditingView::clearBit(uint64_t bit) { editedOperation_ &= ~bit; }

void HXEditingView::hideMaskAndCancelPending() {
  if (auto grid = gridView()) grid->setShowMaskLayer(false);
  HXCancelDispatchAfter(maskViewBlock_);
}

// Marks the zoom as started and returns the block that moves the grid along with clippingView_. A
// reset or turn sets the angle and rectangle together, a live pinch leaves the grid still and only
// hides the mask, and other changes animate the grid to the new frame.
HXClippingViewDelegate::ZoomingBlock HXEditingView::hx_clippingViewWillBeginZooming(HXClippingView&) {
  beginEditing(HXEditedOperationZooming);
  std::weak_ptr<HXEditingView> weak = selfAs<HXEditingView>();
  return [weak](CGRect frame) {
    auto self = weak.lock();
    auto grid = self ? self->gridView() : nullptr;
    if (!grid) return;
    auto& clip = *self->clippingView_;
    if (clip.isReseting() || clip.isRotating()) {
      grid->setAngle(clip.angle());
      grid->setGridRect(frame, true, true);
    } else if (clip.isZooming()) {
      self->hideMaskAndCancelPending();
    } else {
      grid->setGridRectAnimated(frame, true);
    }
    self->updateImagePixelText();
  };
}

void HXEditingView::hx_clippingViewDidZoom(HXClippingView&) {
  if (clippingView_->isZooming()) updateImagePixelText();
}

void HXEditingView::hx_clippingViewDidEndZooming(HXClippingView&) {
  clearBit(HXEditedOperationZooming);
  std::weak_ptr<HXEditingView> weak = selfAs<HXEditingView>();
  // One delayed block at most is pending, so a new end restarts the 0.25 s wait. The conditions
  // are checked when the block fires, because another gesture may have begun or the grid may be
  // under a finger by then.
  HXCancelDispatchAfter(maskViewBlock_);
  maskViewBlock_ = HXDispatchAfterCancelable([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->updateImagePixelText();
    auto grid = self->gridView();
    if (self->editedOperation_ == 0 && grid && !grid->isDragging()) {
      if (auto d = self->clippingDelegate()) d->hx_EditingViewDidEndEditing(*self);
      grid->setShowMaskLayer(true);
    }
  }, kEditingEndedDelay);
}

void HXEditingView::hx_clippingViewWillBeginDragging(HXClippingView&) {
  beginEditing(HXEditedOperationDragging);
  hideMaskAndCancelPending();
}

void HXEditingView::hx_clippingViewDidEndDecelerating(HXClippingView&) {
  auto grid = gridView();
  if (grid && !grid->isDragging() && grid->gridRect() != clippingView_->frame()) {
    // Runs before the dragging bit is cleared: if the zoom it asks for comes back through
    // hx_clippingViewWillBeginZooming, editedOperation_ is not zero and the delegate does not get
    // a second start event.
    supplementHandle();
    clearBit(HXEditedOperationDragging);
    return;
  }
  clearBit(HXEditedOperationDragging);
  std::weak_ptr<HXEditingView> weak = selfAs<HXEditingView>();
  HXCancelDispatchAfter(maskViewBlock_);
  maskViewBlock_ = HXDispatchAfterCancelable([weak] {
    auto self = weak.lock();
    auto grid = self ? self->gridView() : nullptr;
    if (!grid) return;
    if (self->editedOperation_ == 0 && !grid->isDragging()) {
      if (auto d = self->clippingDelegate()) d->hx_EditingViewDidEndEditing(*self);
      grid->setShowMaskLayer(true);
    }
  }, kEditingEndedDelay);
}

// Brings the picture back to the grid's rectangle when the two have drifted apart, and does
// nothing when they already agree.
void HXEditingView::supplementHandle() {
  auto grid = gridView();
  if (!grid || grid->gridRect() == clippingView_->frame()) return;
  hideMaskAndCancelPending();
  clippingView_->zoomOutToRect(grid->gridRect());
}

std::optional<Done> HXEditingView::hx_gridViewDidBeginResizing(HXGridView&) {
  beginEditing(HXEditedOperationResizing);
  hideMaskAndCancelPending();
  return done;
}

std::optional<Done> HXEditingView::hx_gridViewDidResizing(HXGridView& grid) {
  // While the grid is being dragged the picture follows it through zoomInToRect; zoomOutToRect is
  // left to the end of the resize.
  clippingView_->zoomInToRect(grid.gridRect());
  updateImagePixelText();
  return done;
}

std::optional<Done> HXEditingView::hx_gridViewDidEndResizing(HXGridView& grid) {
  clippingView_->zoomOutToRect(grid.gridRect());
  clearBit(HXEditedOperationResizing);
  return done;
}

std::optional<Done> HXEditingView::hx_gridViewDidAspectRatio(HXGridView& grid) {
  // Nothing to do when the picture already has the grid's rectangle, which also spares
  // finishOpening a needless zoom.
  if (grid.gridRect() == clippingView_->frame()) return done;
  // Set directly, not through beginEditing, so a ratio change does not itself send the delegate a
  // start event. What follows is a whole drag of the grid in one go: zoom in, refresh the label,
  // zoom out.
  editedOperation_ |= HXEditedOperationResizing;
  hideMaskAndCancelPending();
  clippingView_->zoomInToRect(grid.gridRect());
  updateImagePixelText();
  clippingView_->zoomOutToRect(grid.gridRect());
  clearBit(HXEditedOperationResizing);
  return done;
}

// ---- the fixed-size crop mode's turn ----

std::optional<Done> HXEditingView::vn_rotate(HXClippingView&, int64_t angle) {
  auto link = controller();
  if (!link) return std::nullopt;
  // The stored orientation is applied first, so that the angle is added to the picture as the user
  // sees it.
  auto upright = image_ ? HXME_fixOrientation(image_) : nullptr;
  if (!upright) return done;
  if (auto turned = HXME_imageRotatedByRadians(*upright, HXClippingView::radiansForAngle(angle)))
    link->refreshViewController(turned);
  return done;
}

std::shared_ptr<UIImage> HXEditingView::imageRotatedByDegrees(const std::shared_ptr<UIImage>& image, double degrees) {
  return image ? HXME_imageRotatedByRadians(*image, degrees * std::numbers::pi / 180) : nullptr;
}

std::shared_ptr<UIImage> HXEditingView::image(const std::shared_ptr<UIImage>& image, int64_t rotation) {
  if (!image) return nullptr;
  // The codes do not follow the size of the angle: 1 is a half turn, 2 a quarter and 3 three
  // quarters. Other values go through the same drawing call with no turn.
  switch (rotation) {
    case 1: return HXME_imageRotatedByRadians(*image, std::numbers::pi);
    case 2: return HXME_imageRotatedByRadians(*image, std::numbers::pi / 2);
    case 3: return HXME_imageRotatedByRadians(*image, 3 * std::numbers::pi / 2);
    default: return HXME_imageRotatedByRadians(*image, 0);
  }
}

// ---- render ----

void HXEditingView::createEditImage(std::function<void(std::shared_ptr<UIImage>)> completion, bool captureFallback) {
  const double z = clippingView_->zoomScale();
  const CGAffineTransform t = clippingView_->transform();
  const CGPoint o = clippingView_->contentOffset();
  const CGRect r = HXRoundRect(clippingView_->frame());
  // Only quarter turns occur: 0, π/2, π or 3π/2.
  double theta = double(std::acos(float(t.a)));
  if (t.b < 0) theta = double(float(std::numbers::pi) - std::asin(float(t.b)));
  auto overlay = clippingView_->editOtherImagesInRect(r, theta);
  const CGSize shown = fit(imageSize_, bounds()).size;
  const double pictureScale = image_ ? image_->scale() : 1;
  // Screen points per picture pixel. A 3000 px picture shown 300 wide at inner zoom 2 gives s =
  // 0.2, so an offset of 100 points is pixel 500, 200 points cover 1000 pixels, and the snapping
  // tolerance 1 / s is 5 pixels.
  const double s = z * (shown.width / (imageSize_.width * pictureScale));
  const bool quarter = std::abs(t.b) == 1;
  // The frame is measured after the turn but the crop is cut before it, so after a quarter turn
  // width and height trade places.
  const CGSize cropSize = quarter ? CGSizeMake(r.size.height, r.size.width) : r.size;
  const CGSize pixels = CGSizeMake(imageSize_.width * pictureScale, imageSize_.height * pictureScale);
  const CGRect crop = snapToPicture(HXRoundRect(CGRectMake(o.x / s, o.y / s, cropSize.width / s, cropSize.height / s)),
                                    pixels, 1 / s);
  auto filtered = getFilterImage(*this);
  std::weak_ptr<HXEditingView> weak = selfAs<HXEditingView>();
  DispatchQueue::global()->async([weak, filtered, crop, theta, overlay, completion, captureFallback] {
    std::shared_ptr<UIImage> result;
    if (filtered && !filtered->images().empty()) {
      std::vector<std::shared_ptr<UIImage>> frames;
      frames.reserve(filtered->images().size());
      for (const auto& frame : filtered->images()) {
        auto out = renderFrame(frame, crop, theta, overlay);
        if (!out) break;
        frames.push_back(std::move(out));
      }
      // A frame that failed leaves no result, so the capture below stands in rather than the
      // unedited picture, which would lose the crop, the filter and the drawings.
      if (frames.size() == filtered->images().size())
        result = UIImage::animatedImageWithImages(frames, filtered->duration());
    } else if (filtered) {
      result = renderFrame(filtered, crop, theta, overlay);
    }
    DispatchQueue::main()->async([weak, result, completion, captureFallback]() mutable {
      auto self = weak.lock();
      // The fallback reads live views, so it waits until the work is back on the main queue, and
      // it needs the view to be still alive.
      if (!result && self && captureFallback) {
        if (auto container = self->clipZoomView())
          result = HXME_captureImageAtFrame(*container, self->clippingView_->frame());
      }
      if (completion) completion(result);
    });
  });
}

// ---- edit state ----

std::optional<HXEditingViewPhotoEditData> HXEditingView::photoEditData() const {
  HXEditingViewPhotoEditData data;
  auto grid = gridView();
  if (grid && grid->aspectRatio() != 0) data.HXClippingViewData = HXEditingViewRatioData{grid->aspectRatio()};
  data.kHXEditingViewData_clippingView = clippingView_->photoEditData();
  // With neither a ratio nor a crop to store there is no edit, and callers get nullopt rather than
  // an empty record.
  if (!data.HXClippingViewData && !data.kHXEditingViewData_clippingView) return std::nullopt;
  return data;
}

void HXEditingView::setPhotoEditData(const std::optional<HXEditingViewPhotoEditData>& data) {
  // clippingView_ is restored first, because the grid, the crop rectangle and the outer zoom limit
  // are all taken from its resulting frame, angle and zoom.
  clippingView_->setPhotoEditData(data ? data->kHXEditingViewData_clippingView
                                       : std::optional<HXClippingViewPhotoEditData>{});
  clippingRect_ = clippingView_->frame();
  auto grid = gridView();
  if (grid) {
    grid->setAngle(clippingView_->angle());
    grid->setGridRect(clippingRect_);
  }
  applyOuterZoomLimit();
  if (data && data->HXClippingViewData) {
    const uint64_t ratio = data->HXClippingViewData->kHXEditingViewData_gridView_aspectRatio;
    if (grid) grid->setAspectRatioWithoutDelegate(ratio);
    old_aspectRatio_ = ratio;
  }
  fixedLongImage();
}

// ---- touches and scrolling ----

std::shared_ptr<UIView> HXEditingView::hitTest(CGPoint point) {
  auto hit = HXScrollView::hitTest(point);
  auto container = clipZoomView();
  if (!hit) return hit;
  // Outside crop mode, touches on the bare picture go to this view, so it can scroll and zoom. In
  // crop mode, touches beside the picture go to clippingView_, so a drag that starts outside the
  // crop still moves it.
  if (!clipping_ && (hit == clippingView_ || hit == container)) return selfAs<UIView>();
  if (clipping_ && (hit.get() == this || hit == container)) return clippingView_;
  return hit;
}

bool HXEditingView::touchesShouldBegin(const UITouchList& touches, const std::shared_ptr<UIView>& contentView) {
  auto container = clipZoomView();
  auto parent = contentView ? contentView->superview() : nullptr;
  const bool direct = parent && (parent.get() == this || parent == container);
  // Two fingers on something nested deeper than the container's own children are kept from that
  // content, which leaves them to the scroll view's pinch.
  if (!direct && touches.size() == 2) return false;
  return HXScrollView::touchesShouldBegin(touches, contentView);
}

bool HXEditingView::touchesShouldCancelInContentView(const std::shared_ptr<UIView>& view) {
  auto container = clipZoomView();
  auto parent = view ? view->superview() : nullptr;
  const bool direct = parent && (parent.get() == this || parent == container);
  // With no drawing tool on, nested content keeps a touch it has already received, so scrolling
  // does not take the touch away from it.
  if (!direct && !drawEnable(*this) && !splashEnable(*this) && !stickerEnable(*this)) return false;
  return HXScrollView::touchesShouldCancelInContentView(view);
}

std::optional<bool> HXEditingView::gestureRecognizer(UIGestureRecognizer& recognizer, UITouch&) {
  // In crop mode this view's own pan and pinch get no touches, leaving them to clippingView_ and
  // the grid. With a tool on only the pinch is let through, so one finger draws and two still
  // zoom.
  if (clipping_) return false;
  if (drawEnable(*this) || splashEnable(*this) || stickerEnable(*this))
    return dynamic_cast<UIPinchGestureRecognizer*>(&recognizer) != nullptr;
  return true;
}

std::optional<std::shared_ptr<UIView>> HXEditingView::viewForZoomingInScrollView(UIScrollView&) {
  return clipZoomView();
}

std::optional<Done> HXEditingView::scrollViewDidZoom(UIScrollView&) {
  // The insets from resetContentSize suit only the zoom they were computed for, so they are
  // dropped while zooming and built again in scrollViewDidEndZooming.
  setContentInset(UIEdgeInsets{});
  refreshImageZoomViewCenter();
  return done;
}

std::optional<Done> HXEditingView::scrollViewDidEndZooming(UIScrollView&, UIView*, double) {
  resetContentSize();
  return done;
}
