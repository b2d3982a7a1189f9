#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/MainThreadCheck.h"

namespace {
constexpr double kSnapDuration = 0.3;
constexpr double kFlickVelocity = 300;  // points per second that turn a page on their own
}  // namespace

UIScrollView::UIScrollView() { setClipsToBounds(true); }

UIScrollView::UIScrollView(const CGRect& frame) : UIView(frame) { setClipsToBounds(true); }

void UIScrollView::didMoveToSuperview() { ensureRecognizers(); }

void UIScrollView::ensureRecognizers() {
  if (pan_) return;
  std::weak_ptr<UIScrollView> weak = weakAs<UIScrollView>();
  pan_ = UIGestureRecognizer::initWithTarget<UIPanGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->handlePan(static_cast<UIPanGestureRecognizer&>(r));
  });
  pan_->setEnabled(scrollEnabled_);
  addGestureRecognizer(pan_);
  pinch_ = UIGestureRecognizer::initWithTarget<UIPinchGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->handlePinch(static_cast<UIPinchGestureRecognizer&>(r));
  });
  addGestureRecognizer(pinch_);
}

std::shared_ptr<UIPanGestureRecognizer> UIScrollView::panGestureRecognizer() {
  ensureRecognizers();
  return pan_;
}

std::shared_ptr<UIPinchGestureRecognizer> UIScrollView::pinchGestureRecognizer() {
  ensureRecognizers();
  return pinch_;
}

void UIScrollView::setScrollEnabled(bool e) {
  scrollEnabled_ = e;
  if (pan_) pan_->setEnabled(e);
}

void UIScrollView::setContentSize(CGSize size) {
  if (size == contentSize_) return;
  contentSize_ = size;
  setNeedsLayout();
}

void UIScrollView::setContentInset(const UIEdgeInsets& insets) {
  contentInset_ = insets;
  setNeedsLayout();
}

CGPoint UIScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

CGPoint UIScrollView::maximumContentOffset() const {
  auto min = minimumContentOffset();
  const auto b = bounds().size;
  return {std::max(min.x, contentSize_.width + contentInset_.right - b.width),
          std::max(min.y, contentSize_.height + contentInset_.bottom - b.height)};
}

CGPoint UIScrollView::clamp(CGPoint o) const {
  auto min = minimumContentOffset(), max = maximumContentOffset();
  return {std::clamp(o.x, min.x, max.x), std::clamp(o.y, min.y, max.y)};
}

void UIScrollView::notifyScroll() {
  didScroll();
  auto self = selfAs<UIScrollView>();
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void UIScrollView::setContentOffset(CGPoint offset) {
  VEXO_DCHECK_MAIN_THREAD();
  if (offset == contentOffset()) return;
  auto b = bounds();
  b.origin = offset;
  setBounds(b);
  notifyScroll();
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!animated) return setContentOffset(offset);
  std::weak_ptr<UIScrollView> weak = weakAs<UIScrollView>();
  UIView::animateWithDuration(kSnapDuration, [weak, offset] {
    if (auto self = weak.lock()) self->setContentOffset(offset);
  }, [weak](bool) {
    auto self = weak.lock();
    if (!self) return;
    if (self->decelerating_) return self->endDecelerating();
    if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
  });
}

void UIScrollView::endDecelerating() {
  decelerating_ = false;
  if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

void UIScrollView::handlePan(UIPanGestureRecognizer& pan) {
  auto self = selfAs<UIScrollView>();
  auto d = delegate();
  const auto t = pan.translationInView(this);
  switch (pan.state()) {
    case UIGestureRecognizerState::Began:
      dragging_ = true;
      dragStartOffset_ = contentOffset();
      if (d) d->scrollViewWillBeginDragging(*this);
      [[fallthrough]];
    case UIGestureRecognizerState::Changed: {
      CGPoint wanted{dragStartOffset_.x - t.x, dragStartOffset_.y - t.y};
      // Scrolls only along axes the content is larger in (or always, when it bounces).
      auto min = minimumContentOffset(), max = maximumContentOffset();
      if (max.x <= min.x) wanted.x = dragStartOffset_.x;
      if (max.y <= min.y) wanted.y = dragStartOffset_.y;
      auto clamped = clamp(wanted);
      if (bounces_) {  // past the edge the content follows at half the finger's pace
        wanted.x = clamped.x + (wanted.x - clamped.x) / 2;
        wanted.y = clamped.y + (wanted.y - clamped.y) / 2;
      } else {
        wanted = clamped;
      }
      setContentOffset(wanted);
      break;
    }
    case UIGestureRecognizerState::Ended:
    case UIGestureRecognizerState::Cancelled: {
      dragging_ = false;
      CGPoint target = clamp(contentOffset());
      if (paging_) {
        const auto size = bounds().size;
        const auto v = pan.velocityInView(this);
        auto page = [&](double offset, double start, double length, double velocity, double maxOffset) {
          if (length <= 0) return offset;
          double p = std::round(offset / length);
          const double from = std::round(start / length);
          if (velocity < -kFlickVelocity) p = std::max(p, from + 1);
          if (velocity > kFlickVelocity) p = std::min(p, from - 1);
          p = std::clamp(p, from - 1, from + 1);
          return std::clamp(p * length, 0.0, std::max(0.0, maxOffset));
        };
        auto max = maximumContentOffset();
        target = {page(contentOffset().x, dragStartOffset_.x, size.width, v.x, max.x),
                  page(contentOffset().y, dragStartOffset_.y, size.height, v.y, max.y)};
      }
      if (d) {
        const auto v = pan.velocityInView(this);
        d->scrollViewWillEndDragging(*this, CGPointMake(-v.x / 1000, -v.y / 1000), &target);
      }
      const bool moves = target != contentOffset();
      if (d) d->scrollViewDidEndDragging(*this, moves);
      if (moves) {
        decelerating_ = true;
        if (d) d->scrollViewWillBeginDecelerating(*this);
        setContentOffset(target, true);
      }
      break;
    }
    default: break;
  }
}

std::shared_ptr<UIView> UIScrollView::zoomingView() {
  auto d = delegate();
  auto answer = d ? d->viewForZoomingInScrollView(*this) : std::nullopt;
  return answer ? *answer : nullptr;
}

void UIScrollView::applyZoom(double scale, CGPoint anchor) {
  auto view = zoomingView();
  if (!view) return;
  scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
  if (scale == zoomScale_) return;
  // Keep the content point under `anchor` (in the scroll view's frame space) where it is.
  const auto offset = contentOffset();
  const double ratio = scale / zoomScale_;
  zoomScale_ = scale;
  view->setTransform(CGAffineTransformMakeScale(scale, scale));
  const auto size = view->bounds().size;
  contentSize_ = {size.width * scale, size.height * scale};
  view->setCenter({contentSize_.width / 2, contentSize_.height / 2});
  setContentOffset(clamp({(offset.x + anchor.x) * ratio - anchor.x, (offset.y + anchor.y) * ratio - anchor.y}));
  setNeedsLayout();
  if (auto d = delegate()) d->scrollViewDidZoom(*this);
}

void UIScrollView::setZoomScale(double scale, bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  auto self = selfAs<UIScrollView>();
  if (!animated) return applyZoom(scale, CGPointZero);
  UIView::animateWithDuration(kSnapDuration, [self, scale] { self->applyZoom(scale, CGPointZero); }, nullptr);
}

void UIScrollView::zoomToRect(CGRect rect, bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  auto view = zoomingView();
  if (!view || rect.size.width <= 0 || rect.size.height <= 0) return;
  const auto b = bounds().size;
  double scale = std::clamp(std::min(b.width / rect.size.width, b.height / rect.size.height), minZoom_, maxZoom_);
  auto self = selfAs<UIScrollView>();
  auto apply = [self, scale, rect, b] {
    self->applyZoom(scale, CGPointZero);
    self->setContentOffset(self->clamp({CGRectGetMidX(rect) * scale - b.width / 2, CGRectGetMidY(rect) * scale - b.height / 2}));
  };
  if (animated) UIView::animateWithDuration(kSnapDuration, apply, nullptr);
  else apply();
}

void UIScrollView::handlePinch(UIPinchGestureRecognizer& pinch) {
  auto self = selfAs<UIScrollView>();
  auto view = zoomingView();
  if (!view || maxZoom_ <= minZoom_) {
    return;
  }
  auto d = delegate();
  auto here = pinch.locationInView(this);
  CGPoint anchor{here.x - contentOffset().x, here.y - contentOffset().y};
  switch (pinch.state()) {
    case UIGestureRecognizerState::Began:
      zooming_ = true;
      pinchStartScale_ = zoomScale_;
      if (d) d->scrollViewWillBeginZooming(*this, view.get());
      [[fallthrough]];
    case UIGestureRecognizerState::Changed: applyZoom(pinchStartScale_ * pinch.scale(), anchor); break;
    case UIGestureRecognizerState::Ended:
    case UIGestureRecognizerState::Cancelled:
      zooming_ = false;
      if (d) d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
      break;
    default: break;
  }
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  auto b = bounds();
  CGPoint o = b.origin;
  if (CGRectGetMinX(rect) < o.x) o.x = CGRectGetMinX(rect);
  else if (CGRectGetMaxX(rect) > o.x + b.size.width) o.x = CGRectGetMaxX(rect) - b.size.width;
  if (CGRectGetMinY(rect) < o.y) o.y = CGRectGetMinY(rect);
  else if (CGRectGetMaxY(rect) > o.y + b.size.height) o.y = CGRectGetMaxY(rect) - b.size.height;
  setContentOffset(clamp(o), animated);
}
