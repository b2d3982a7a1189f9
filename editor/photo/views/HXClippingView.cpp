/*
 * Shows the edited picture in a scroll view whose own frame is the crop window. The picture lives
 * in an HXZoomingView, which is what gets zoomed. Cropping, turning and resetting change frame,
 * zoom limits, zoom, content size and offset as one set, and the order matters because each step
 * can alter or limit the next. The frame that was settled on is kept for the saved edit data, and
 * the values from before the last crop let cancel restore them. The delegate hears of the start
 * and end of changes, whether they come from gestures or from code.
 */
#include "editor/photo/views/HXClippingView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/photo/common/HXRoundRect.h"
#include "editor/photo/views/HXClippingViewDelegate.h"
#include "editor/photo/views/HXZoomingView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "platform/media/AVMakeRectWithAspectRatioInsideRect.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
constexpr double kAnimation = 0.25;
constexpr double kEpsilon = 1.1920928955078125e-7;  // 2^-23
constexpr double kStickerMargin = 44;

// Compares geometry to five decimals, so that the residue of scaling does not count as a change:
// 1.000001 and 1.000004 both become 1.
double round5(double v) { return std::round(v * 100000) / 100000; }

CGRect round5(const CGRect& r) {
  return CGRectMake(round5(CGRectGetMinX(r)), round5(CGRectGetMinY(r)), round5(CGRectGetWidth(r)),
                    round5(CGRectGetHeight(r)));
}

// The stored zooms come back at the precision the platform's numbers keep them.
double single(double v) { return double(float(v)); }
}  // namespace

// Turning goes both ways, so both signs occur. Angles that are not listed, 0 among them, mean no
// turn.
double HXClippingView::radiansForAngle(int64_t angle) {
  switch (angle) {
    case 90: return std::numbers::pi / 2;
    case 180: return std::numbers::pi;
    case 270: return 3 * std::numbers::pi / 2;
    case -90: return -std::numbers::pi / 2;
    case -180: return -std::numbers::pi;
    case -270: return -3 * std::numbers::pi / 2;
    default: return 0;
  }
}

std::shared_ptr<HXClippingView> HXClippingView::initWithFrame(const CGRect& frame) {
  // Setting up needs a shared pointer to the view for its delegates and weak captures, which does
  // not exist yet inside the constructor.
  auto view = std::make_shared<HXClippingView>(frame);
  view->setUp();
  return view;
}

HXClippingView::~HXClippingView() { clearProtocolxecutor(*this); }

void HXClippingView::setUp() {
  setBackgroundColor(UIColor::clearColor());
  setClipsToBounds(false);
  auto self = selfAs<HXClippingView>();
  setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(self));
  setMinimumZoomScale(1);
  setMaximumZoomScale(5);
  defaultMaximumZoomScale_ = 5;
  setBounces(true);  // always bounces, horizontally and vertically
  panGestureRecognizer()->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self));
  pinchGestureRecognizer()->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self));
  auto zooming = HXZoomingView::initWithFrame(bounds());
  // This view owns the zooming view, which keeps the closure. A strong capture would make a cycle,
  // and neither would be freed.
  std::weak_ptr<HXClippingView> weak = self;
  zooming->setMoveCenter([weak](CGRect rect) {
    auto view = weak.lock();
    auto zv = view ? view->zoomingView() : nullptr;
    if (!zv) return false;
    const CGRect sticker = view->convertRectFrom(rect, zv.get());
    // The margin is divided by the scale so that it stays the same on screen: at a scale of 2 it
    // is 22 in the picture's coordinates. The answer is true only when the sticker lies wholly
    // outside the visible area shrunk by that margin; a single overlapping edge makes it false.
    const double inset = kStickerMargin / screenScale(*view);
    const CGRect visible = CGRectInset(CGRect{view->contentOffset(), view->displayedRect().size}, inset, inset);
    return !CGRectIntersectsRect(sticker, visible);
  });
  addSubview(zooming);
  zoomingView_ = zooming;
  editRect_ = bounds();
  setHx_protocolxecutor(*this, zooming);
}

bool HXClippingView::isFixedSizeCrop() const {
  auto option = VNQMImageManager::manager()->option();
  return option && option->isCropMode();
}

// Applies the turn to the frame, so a frame of 300 x 200 after a quarter turn gives a size of 200
// x 300, the window as the content sees it. The origin is turned as well, so callers use only the
// size.
CGRect HXClippingView::displayedRect() const { return CGRectApplyAffineTransform(frame(), transform()); }

CGPoint HXClippingView::superCenter() const {
  auto parent = superview();
  const CGPoint c = parent ? parent->center() : CGPointZero;
  // Only half the offset counts: with an offset of (0, 40) the centre lies 20 higher than the
  // parent's.
  return {c.x - offsetSuperCenter_.x * 0.5, c.y - offsetSuperCenter_.y * 0.5};
}

void HXClippingView::tellZoomingFrame() {
  auto d = clippingDelegate();
  if (!d) return;
  // The delegate answers with a block, possibly none, that receives the new frame. Within an
  // animation this is called after the frame is set, so that what the block changes moves along
  // with it.
  if (auto block = d->hx_clippingViewWillBeginZooming(*this)) block(frame());
}

void HXClippingView::setImage(const std::shared_ptr<UIImage>& image, const std::vector<double>& durations) {
  image_ = image;
  // A new picture starts its zoom afresh: a minimum left by the last crop would hold the zoom
  // above 1 (the old picture's size), and the first crop's minimum belongs to the old picture.
  setMinimumZoomScale(1);
  firstMinimumZoomScale_ = 0;
  setZoomScale(1);
  if (image) {
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    const CGRect f = frame();
    // Allows five times the screen's size along the shorter side of the frame: a frame of 300 x
    // 400 on a screen 375 wide gives 5 x 375 / 300 = 6.25.
    defaultMaximumZoomScale_ =
        f.size.width < f.size.height ? 5 * screen.width / f.size.width : 5 * screen.height / f.size.height;
    setMaximumZoomScale(defaultMaximumZoomScale_);
  }
  // The frame at zoom 1, which every later minimum zoom is measured against.
  normalRect_ = frame();
  saveRect_ = frame();
  setContentSize(frame().size);
  auto zv = zoomingView();
  if (!zv) return;
  zv->setFrame(bounds());
  zv->setImage(image, durations);
}

void HXClippingView::resetMinimumZoomScale() {
  const CGRect n = CGRectApplyAffineTransform(normalRect_, transform());
  // A picture with an empty side has no ratio, and the minimum stays as it was.
  if (n.size.width == 0 || n.size.height == 0) return;
  const CGRect f = frame();
  // The smallest zoom at which the picture still covers the window on both sides: a normal size of
  // 300 x 400 in a frame of 360 x 400 gives the larger of 1.2 and 1. The normal size is turned
  // first, so that a quarter turn compares matching sides.
  setMinimumZoomScale(std::max(f.size.width / n.size.width, f.size.height / n.size.height));
}

void HXClippingView::setCropRect(const CGRect& rect) {
  // Everything cancel restores is recorded before the first change below. A second crop overwrites
  // it, so only the latest one can be taken back.
  oldTransform_ = transform();
  oldFrame_ = frame();
  oldZoomScale_ = zoomScale();
  oldContentSize_ = contentSize();
  oldContentOffset_ = contentOffset();
  oldMinimumZoomScale_ = minimumZoomScale();
  oldMaximumZoomScale_ = maximumZoomScale();
  oldAngle_ = angle_;
  cropRect_ = rect;

  // Where the content is scrolled to, relative to how far it can scroll; a content no larger
  // than the frame has nowhere to scroll (and no ratio to divide by).
  const CGRect before = frame();
  const auto relative = [](double offset, double range) { return range > 0 ? std::max(offset / range, 0.0) : 0.0; };
  const double px = relative(contentOffset().x, contentSize().width - before.size.width);
  const double py = relative(contentOffset().y, contentSize().height - before.size.height);

  const double z = zoomScale();
  setFrame(rect);
  saveRect_ = frame();
  // Dividing the old frame by the old zoom gives its size at zoom 1. A width of 300 at zoom 1.5 is
  // 200, so a new width of 350 asks for 1.75; the smaller result of the two sides is used.
  const double s = std::min(rect.size.width / (before.size.width / z), rect.size.height / (before.size.height / z));
  // The limits go first because the zoom is held between them. The maximum is raised to s where
  // needed, or a large crop would be cut back to the default.
  resetMinimumZoomScale();
  setMaximumZoomScale(std::max(s, defaultMaximumZoomScale_));
  setZoomScale(s);
  // Kept only from the first crop of this picture, for resetToRect to return to.
  if (firstMinimumZoomScale_ == 0) firstMinimumZoomScale_ = minimumZoomScale();

  auto zv = zoomingView();
  if (!zv) return;
  setContentSize(zv->frame().size);
  const CGRect now = frame();
  // Keeps the same relative position. An offset of 150 in a range of 300 is 0.5, so in a new range
  // of 350 it becomes 175. The result is then held to the end of the picture.
  const double x = px > 0 ? px * (contentSize().width - now.size.width) : contentOffset().x;
  const double y = py > 0 ? py * (contentSize().height - now.size.height) : contentOffset().y;
  const CGRect d = displayedRect(), zf = zv->frame();
  setContentOffset({std::min(std::max(x, 0.0), zf.size.width - d.size.width),
                    std::min(std::max(y, 0.0), zf.size.height - d.size.height)});
}

void HXClippingView::cancel() {
  // An empty frame means there has been no crop to take back.
  if (oldFrame_ == CGRectZero) return;
  setTransform(oldTransform_);
  angle_ = oldAngle_;
  setFrame(oldFrame_);
  saveRect_ = frame();
  // Limits before the zoom, and the zoom before content size and offset, because zooming changes
  // both of those.
  setMinimumZoomScale(oldMinimumZoomScale_);
  setMaximumZoomScale(oldMaximumZoomScale_);
  setZoomScale(oldZoomScale_);
  setContentSize(oldContentSize_);
  setContentOffset(oldContentOffset_);
}

void HXClippingView::resetToRect(const CGRect& target) {
  // A reset asked for while another is running is dropped.
  if (reseting_) return;
  reseting_ = true;
  std::weak_ptr<HXClippingView> weak = selfAs<HXClippingView>();
  // An empty rectangle means the whole picture again. Any other is a crop that is zoomed to after
  // the reset, and then the saved frame and the final report are left to zoomOutToRect.
  const bool toRatio = target != CGRectZero;
  UIView::animateWithDuration(kAnimation, 0, UIViewAnimationOptionBeginFromCurrentState, [weak, toRatio] {
    auto self = weak.lock();
    auto zv = self ? self->zoomingView() : nullptr;
    if (!zv) return;
    self->setTransform(CGAffineTransformIdentity);
    self->angle_ = 0;
    // Before any crop of this picture its untouched zoom is 1.
    self->setMinimumZoomScale(self->firstMinimumZoomScale_ > 0 ? self->firstMinimumZoomScale_ : 1);
    // With the zoom at its minimum, the zooming view's size is that of the whole picture, which
    // the frame then takes over.
    self->setZoomScale(self->minimumZoomScale());
    self->setFrame(CGRect{CGPointZero, zv->frame().size});
    self->setCenter(self->superCenter());
    if (!toRatio) self->saveRect_ = self->frame();
    self->setContentSize(zv->frame().size);
    self->setContentOffset(CGPointZero);
    if (!toRatio) self->tellZoomingFrame();
  }, [weak, toRatio](bool) {
    auto self = weak.lock();
    if (!self || toRatio) return;
    if (auto d = self->clippingDelegate()) d->hx_clippingViewDidEndZooming(*self);
    self->reseting_ = false;
  });
  if (!toRatio) return;
  // The animation block above has already run by now, since only the drawing is spread over time.
  // Both calls therefore start from the reset geometry.
  zoomInToRect(target);
  zoomOutToRect(target, [weak] {
    if (auto self = weak.lock()) self->reseting_ = false;
  });
}

bool HXClippingView::canReset() const {
  auto parent = superview();
  auto zv = zoomingView();
  if (!zv) return false;
  const CGSize size = zv->frame().size;
  const CGSize super = parent ? parent->frame().size : CGSizeZero;
  // Where the whole picture would lie if centred like superCenter. A frame anywhere else means
  // there is something to reset.
  const CGRect t = CGRectMake((super.width - size.width) * 0.5 - offsetSuperCenter_.x * 0.5,
                              (super.height - size.height) * 0.5 - offsetSuperCenter_.y * 0.5, size.width, size.height);
  return canResetWithRect(t);
}

bool HXClippingView::canResetWithRect(const CGRect& rect) const {
  if (!CGAffineTransformIsIdentity(transform())) return true;
  // A turn or a zoom above the minimum is enough by itself, so the frame is compared only when
  // both are untouched.
  if (round5(zoomScale()) != round5(minimumZoomScale())) return true;
  return !verifyRect(rect);
}

bool HXClippingView::verifyRect(const CGRect& rect) const {
  const CGRect t = CGRectApplyAffineTransform(rect, transform());
  if (t == frame()) return true;
  return round5(t) == round5(frame());
}

CGRect HXClippingView::cappedCropRectInImageRectWithCropRect(CGRect r) const {
  auto zv = zoomingView();
  auto parent = superview();
  if (!zv) return r;
  const CGRect i = convertRect(zv->frame(), parent.get());
  r = CGRectStandardize(r);
  // The left and top edges move first and keep the size; the right and bottom are cut afterwards.
  // With the picture from 10 to 105, a crop from 0 to 100 becomes 10 to 110 and then 10 to 105, a
  // width of 95.
  if (CGRectGetMinX(r) < CGRectGetMinX(i)) r.origin.x = CGRectGetMinX(i);
  if (CGRectGetMinY(r) < CGRectGetMinY(i)) r.origin.y = CGRectGetMinY(i);
  if (CGRectGetMaxX(r) > CGRectGetMaxX(i)) r.size.width = CGRectGetMaxX(i) - CGRectGetMinX(r);
  if (CGRectGetMaxY(r) > CGRectGetMaxY(i)) r.size.height = CGRectGetMaxY(i) - CGRectGetMinY(r);
  return r;
}

void HXClippingView::zoomInToRect(const CGRect& r) {
  if (isDragging() || isDecelerating()) return;
  auto zv = zoomingView();
  if (!zv) return;
  const CGRect i = convertRect(zv->frame(), superview().get());
  // Nothing to do while the rectangle lies within the picture, with half a point of tolerance at
  // the right and bottom.
  if (CGRectGetMinX(r) + kEpsilon >= CGRectGetMinX(i) && CGRectGetMinY(r) + kEpsilon >= CGRectGetMinY(i) &&
      CGRectGetMaxX(r) - kEpsilon <= CGRectGetMaxX(i) + 0.5 && CGRectGetMaxY(r) - kEpsilon <= CGRectGetMaxY(i) + 0.5)
    return;
  const CGRect f = frame();
  // The window grows to take in the rectangle, which raises the minimum zoom. Setting the zoom to
  // its own value then applies the new limit, so the picture grows to cover the window.
  setFrame(CGRectMake(std::min(f.origin.x, r.origin.x), std::min(f.origin.y, r.origin.y),
                      std::max(f.size.width, r.size.width), std::max(f.size.height, r.size.height)));
  resetMinimumZoomScale();
  setZoomScale(zoomScale());
}

void HXClippingView::zoomOutToRect(const CGRect& rect, std::function<void()> completion) {
  if (isDragging() || isDecelerating()) {
    // The completion also runs when nothing is done, because resetToRect relies on it to accept
    // further resets.
    if (completion) completion();
    return;
  }
  auto zv = zoomingView();
  auto parent = superview();
  if (!zv) {
    if (completion) completion();
    return;
  }
  const CGRect c = cappedCropRectInImageRectWithCropRect(rect);
  const double w = c.size.width, h = c.size.height;
  resetMinimumZoomScale();
  setZoomScale(zoomScale());
  // How much the crop can grow and still fit the edit area: 150 x 200 in an area of 300 x 500
  // gives the smaller of 2 and 2.5.
  const double k = std::min(editRect_.size.width / w, editRect_.size.height / h);
  std::weak_ptr<HXClippingView> weak = selfAs<HXClippingView>();
  auto finish = [weak, completion](bool) {
    auto self = weak.lock();
    if (!self) return;
    if (auto d = self->clippingDelegate()) d->hx_clippingViewDidEndZooming(*self);
    if (completion) completion();
  };
  // At the greatest zoom the picture cannot grow with its window, so the frame is only centred, as
  // it is when it already matches the crop.
  const bool atMaximum = round5(zoomScale()) == round5(maximumZoomScale()) && round5(k) > 1;
  if (round5(frame()) == round5(c) || atMaximum) {
    UIView::animateWithDuration(kAnimation, 0, UIViewAnimationOptionBeginFromCurrentState, [weak] {
      auto self = weak.lock();
      if (!self) return;
      self->setCenter(self->superCenter());
      self->saveRect_ = self->frame();
      self->tellZoomingFrame();
    }, finish);
    return;
  }
  const double z = zoomScale(), zm = maximumZoomScale(), m = minimumZoomScale();
  const double z2 = std::min(k * z, zm);
  const CGRect d = CGRectApplyAffineTransform(zv->frame(), transform());
  const double w2 = std::min(w * k, d.size.width * z2 / m), h2 = std::min(h * k, d.size.height * z2 / m);
  const CGSize super = parent ? parent->frame().size : CGSizeZero;
  const double x2 = (super.width - w2) * 0.5 - offsetSuperCenter_.x * 0.5;
  const double y2 = (super.height - h2) * 0.5 - offsetSuperCenter_.y * 0.5;
  CGPoint o = contentOffset();
  if (!verifyRect(CGRectMake(x2, y2, w2, h2)) || z2 != z) {
    // The crop's corner in content coordinates, scaled to the new zoom: 100 at zoom 1 becomes 200
    // at zoom 2. The limits below keep the far edges within the picture.
    const CGPoint p = convertPointFrom(c.origin, parent.get());
    o = {z2 * p.x / z, z2 * p.y / z};
    o.x = std::min(o.x, z2 * zv->frame().size.width / z - w2);
    o.y = std::min(o.y, z2 * zv->frame().size.height / z - h2);
  }
  UIView::animateWithDuration(kAnimation, 0, UIViewAnimationOptionBeginFromCurrentState, [weak, x2, y2, w2, h2, z2, o] {
    auto self = weak.lock();
    auto zv = self ? self->zoomingView() : nullptr;
    if (!zv) return;
    // The offset is set after zoom and content size, since both would move it. The minimum comes
    // last because it follows from the new frame.
    self->setFrame(CGRectMake(x2, y2, w2, h2));
    self->saveRect_ = self->frame();
    self->setZoomScale(z2);
    self->setContentSize(zv->frame().size);
    self->setContentOffset(o);
    self->resetMinimumZoomScale();
    self->setZoomScale(self->zoomScale());
    self->tellZoomingFrame();
  }, finish);
}

void HXClippingView::rotateClockwise(bool clockwise) {
  if (isDragging() || isDecelerating() || rotating_) return;
  rotating_ = true;
  int64_t angle = angle_ + (clockwise ? -90 : 90);
  // A full turn counts as none: from -270 another turn clockwise gives -360, which is kept as 0.
  if (angle >= 360 || angle <= -360) angle = 0;
  angle_ = angle;
  if (isFixedSizeCrop()) {
    auto self = selfAs<HXClippingView>();
    // A delegate that does not take the turn (no fixed-size crop there) leaves it to the crop.
    if (auto d = clippingDelegate(); d && d->vn_rotate(*this, angle)) {
      // A delegate that takes the turn ends it here, so no animation runs and its completion
      // cannot clear the flag.
      rotating_ = false;
      return;
    }
  }
  std::weak_ptr<HXClippingView> weak = selfAs<HXClippingView>();
  UIView::animateWithDuration(kAnimation, 0, 1.0, 0.8, UIViewAnimationOptionBeginFromCurrentState, [weak, angle] {
    auto self = weak.lock();
    if (!self) return;
    self->transformRotate(angle);
    self->tellZoomingFrame();
  }, [weak](bool) {
    auto self = weak.lock();
    if (!self) return;
    self->rotating_ = false;
    if (auto d = self->clippingDelegate()) d->hx_clippingViewDidEndZooming(*self);
  });
}

void HXClippingView::transformRotate(int64_t angle) {
  const double radians = radiansForAngle(angle);
  const CGSize b = bounds().size;
  // A quarter turn swaps the sides. Bounds and offset are read before the transform and the frame
  // change them.
  const CGSize turned = angle % 180 == 0 ? b : CGSizeMake(b.height, b.width);
  const CGPoint o = contentOffset();
  // Starts from the identity because the angle is the total and not the latest step.
  setTransform(CGAffineTransformRotate(CGAffineTransformIdentity, radians));
  setFrame(AVMakeRectWithAspectRatioInsideRect(turned, editRect_));
  resetMinimumZoomScale();
  const CGRect f = frame();
  // A window of 300 x 200 turned in an edit area of the same size has to fit 200 x 300 into it and
  // shrinks to two thirds. Zoom and offset shrink by the same factor, so the same part stays
  // visible.
  const double scale = std::min(f.size.width / turned.width, f.size.height / turned.height);
  setZoomScale(zoomScale() * scale);
  setContentOffset({o.x * scale, o.y * scale});
}

void HXClippingView::refreshImageZoomViewCenter() {
  auto zv = zoomingView();
  if (!zv) return;
  const CGRect d = displayedRect();
  const CGSize c = contentSize();
  // A picture smaller than the window is centred: content 200 wide in a window of 300 is moved by
  // 50, to a centre of 150. A larger one gets no shift.
  const double dx = d.size.width > c.width ? (d.size.width - c.width) * 0.5 : 0;
  const double dy = d.size.height > c.height ? (d.size.height - c.height) * 0.5 : 0;
  zv->setCenter({c.width * 0.5 + dx, c.height * 0.5 + dy});
}

std::shared_ptr<UIImage> HXClippingView::editOtherImagesInRect(const CGRect& rect, double radians) {
  auto zv = zoomingView();
  if (!zv) return nullptr;
  const CGRect r = HXRoundRect(zv->convertRectFrom(rect, superview().get()));
  return zv->editOtherImagesInRect(r, radians);
}

std::optional<HXClippingViewPhotoEditData> HXClippingView::photoEditData() const {
  HXClippingViewPhotoEditData data;
  // Geometry is recorded only if it differs from the untouched picture, so an unedited one gives
  // no data at all. The values are matched by position, so their order must follow the struct's
  // fields.
  if (canReset()) {
    data.HXClippingViewData = HXClippingViewGeometryData{
        saveRect_,      zoomScale(),      contentSize(),          contentOffset(), minimumZoomScale(),
        maximumZoomScale(), clipsToBounds(), firstMinimumZoomScale_, transform(),     angle_};
  }
  if (auto zv = zoomingView()) data.HXClippingViewData_zoomingView = zv->photoEditData();
  if (!data.HXClippingViewData && !data.HXClippingViewData_zoomingView) return std::nullopt;
  return data;
}

void HXClippingView::setPhotoEditData(const std::optional<HXClippingViewPhotoEditData>& data) {
  if (data && data->HXClippingViewData) {
    const auto& g = *data->HXClippingViewData;
    // The same order as in cancel: transform and frame, limits, zoom, then content size and
    // offset.
    setTransform(g.HXClippingViewData_transform);
    angle_ = g.HXClippingViewData_angle;
    saveRect_ = g.HXClippingViewData_frame;
    setFrame(saveRect_);
    setMinimumZoomScale(single(g.HXClippingViewData_minimumZoomScale));
    setMaximumZoomScale(single(g.HXClippingViewData_maximumZoomScale));
    setZoomScale(single(g.HXClippingViewData_zoomScale));
    setContentSize(g.HXClippingViewData_contentSize);
    setContentOffset(g.HXClippingViewData_contentOffset);
    setClipsToBounds(g.HXClippingViewData_clipsToBounds);
    firstMinimumZoomScale_ = single(g.HXClippingViewData_first_minimumZoomScale);
  }
  // The zooming view is told even when there is no data and then receives an empty value, while
  // the geometry here stays as it is.
  if (auto zv = zoomingView())
    zv->setPhotoEditData(data ? data->HXClippingViewData_zoomingView : std::optional<HXZoomingViewData>{});
}

std::shared_ptr<UIView> HXClippingView::hitTest(CGPoint point) {
  auto hit = HXScrollView::hitTest(point);
  // A touch on the picture itself goes to the scroll view, while one that hits something deeper,
  // such as a subview of the picture, stays there.
  if (hit && hit == zoomingView()) return selfAs<UIView>();
  return hit;
}

std::optional<std::shared_ptr<UIView>> HXClippingView::viewForZoomingInScrollView(UIScrollView&) {
  return std::static_pointer_cast<UIView>(zoomingView());
}

std::optional<Done> HXClippingView::scrollViewDidZoom(UIScrollView&) {
  setContentInset(UIEdgeInsets{});
  // Recentres only for a pinch and its bounce. The zooms set in code place the content themselves.
  if (isZooming() || isZoomBouncing()) refreshImageZoomViewCenter();
  if (auto d = clippingDelegate()) d->hx_clippingViewDidZoom(*this);
  return done;
}

std::optional<Done> HXClippingView::scrollViewWillBeginZooming(UIScrollView&, UIView*) {
  tellZoomingFrame();
  return done;
}

std::optional<Done> HXClippingView::scrollViewDidEndZooming(UIScrollView&, UIView*, double) {
  if (auto d = clippingDelegate()) d->hx_clippingViewDidEndZooming(*this);
  return done;
}

std::optional<Done> HXClippingView::scrollViewWillBeginDragging(UIScrollView&) {
  if (auto d = clippingDelegate()) d->hx_clippingViewWillBeginDragging(*this);
  return done;
}

std::optional<Done> HXClippingView::scrollViewDidEndDragging(UIScrollView&, bool willDecelerate) {
  // If the view is still gliding, the report is left to the end of that, so one drag gives one
  // report.
  if (willDecelerate) return done;
  if (auto d = clippingDelegate()) d->hx_clippingViewDidEndDecelerating(*this);
  return done;
}

std::optional<Done> HXClippingView::scrollViewDidEndDecelerating(UIScrollView&) {
  if (auto d = clippingDelegate()) d->hx_clippingViewDidEndDecelerating(*this);
  return done;
}

// The pan and the pinch both ask here, so the one flag switches scrolling and zooming by hand on
// or off together.
std::optional<bool> HXClippingView::gestureRecognizer(UIGestureRecognizer&, UITouch&) { return useGesture_; }
