/*
 * Moves the bounds origin in answer to drags, glides, pinches and direct calls, and tells the
 * delegate about the stages. A pan runs through handlePan to endDragging, which picks a resting
 * target and hands it to decelerate; that describes each axis as a curve over time, and glideTick
 * samples the curves on the task scheduler until both are done. moveContentOffset leaves a running
 * glide alone, while setContentOffset stops it first. Two counters guard the callbacks: glide_
 * tells a current tick from an outdated one, and offsetSets_ shows whether the delegate moved the
 * content itself.
 */
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/ui/CADisplayLink.h"

namespace {
constexpr double kSnapDuration = 0.3;
constexpr double kFlickVelocity = 300;  // points per second that turn a page on their own
constexpr double kPageTau = kSnapDuration / 4;  // a page snap's decay: nearly still at its end
constexpr double kSpringTau = 0.08;             // the edge's spring, critically damped
constexpr double kRestDistance = 0.5;           // points from rest at which a glide ends
constexpr double kHoldStill = 0.1;              // seconds of a still finger that drop the flick

// The time constant of the platform's decay: speed falls by the rate each millisecond.
double decayTau() { return -1 / (1000 * std::log(UIScrollView::kDecelerationRate)); }

// Seconds until the spring (a + b t) e^(-t / tau) is within the rest distance and heading in.
double springDuration(double a, double b) {
  // Tries each millisecond in turn, up to ten seconds. Being close is not enough: a glide that
  // meets the edge starts its spring at a = 0, on the spot but at full speed, and would end at t =
  // 0. So x must also be heading back to zero, or be slower than 1 point per second.
  for (double t = 0; t < 10; t += 0.001) {
    const double e = std::exp(-t / kSpringTau), x = (a + b * t) * e, dx = (b - (a + b * t) / kSpringTau) * e;
    if (std::abs(x) < kRestDistance && (x * dx < 0 || std::abs(dx) < 1)) return t;
  }
  return 10;
}

// The scroll view's pan also hears a touch come down (it stops a glide) and the fingers lift
// without a pan (content left past an edge springs back).
class UIScrollViewPanGestureRecognizer : public UIPanGestureRecognizer {
 public:
  std::function<void()> onTouchDown, onLiftWithoutPan;
  void touchesBegan(const UITouchList& touches) override {
    // Runs before the base class sees the touch, so a glide has already stopped when the pan
    // starts to track the finger.
    if (onTouchDown) onTouchDown();
    UIPanGestureRecognizer::touchesBegan(touches);
  }
  void touchesEnded(const UITouchList& touches) override {
    // Read before the base call, which may change the state: only a lift that turns Possible into
    // Failed counts as one without a pan.
    const bool possible = state() == UIGestureRecognizerState::Possible;
    UIPanGestureRecognizer::touchesEnded(touches);
    if (possible && state() == UIGestureRecognizerState::Failed && onLiftWithoutPan) onLiftWithoutPan();
  }
};
}  // namespace

double UIScrollView::GlideAxis::at(double t) const {
  // The plain exponential only approaches its goal, so it is divided by the share it covers in
  // `decay` seconds and lands on `to` exactly. With decay 0 this line is skipped, which also
  // avoids dividing by zero.
  if (t < decay) return from + (to - from) * (1 - std::exp(-t / tau)) / (1 - std::exp(-decay / tau));
  const double s = t - decay;
  if (s >= spring) return to;
  return to + (a + b * s) * std::exp(-s / kSpringTau);
}

UIScrollView::UIScrollView() { setClipsToBounds(true); }

UIScrollView::UIScrollView(const CGRect& frame) : UIView(frame) { setClipsToBounds(true); }

void UIScrollView::didMoveToSuperview() { ensureRecognizers(); }

void UIScrollView::ensureRecognizers() {
  if (pan_) return;
  // The view owns its recognizers and they own these closures, so a strong pointer here would form
  // a cycle and keep the view alive.
  std::weak_ptr<UIScrollView> weak = weakAs<UIScrollView>();
  auto pan = UIGestureRecognizer::initWithTarget<UIScrollViewPanGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->handlePan(static_cast<UIPanGestureRecognizer&>(r));
  });
  pan->onTouchDown = [weak] {
    if (auto self = weak.lock()) self->touchDown();
  };
  pan->onLiftWithoutPan = [weak] {
    if (auto self = weak.lock()) self->liftWithoutPan();
  };
  pan_ = pan;
  // setScrollEnabled may have been called before the pan existed; the stored flag is applied now.
  pan_->setEnabled(scrollEnabled_);
  addGestureRecognizer(pan_);
  pinch_ = UIGestureRecognizer::initWithTarget<UIPinchGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->handlePinch(static_cast<UIPinchGestureRecognizer&>(r));
  });
  addGestureRecognizer(pinch_);
}

bool UIScrollView::scrollsAlong(bool horizontal) const {
  const auto min = minimumContentOffset(), max = maximumContentOffset();
  return isScrollEnabled() && (horizontal ? max.x > min.x : max.y > min.y);
}

bool UIScrollView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  if (!pan_ || &recognizer != pan_.get()) return UIView::gestureRecognizerShouldBegin(recognizer);
  // The larger part of the movement so far decides the axis, and a tie counts as vertical.
  const CGPoint t = pan_->translationInView(this);
  const bool horizontal = std::abs(t.x) > std::abs(t.y);
  if (scrollsAlong(horizontal)) return true;
  // Looks through the whole chain of superviews, not just the nearest scroll view. If none can
  // scroll this way the pan begins here anyway, and the delegate hears of the drag.
  for (auto v = superview(); v; v = v->superview())
    if (auto outer = std::dynamic_pointer_cast<UIScrollView>(v); outer && outer->scrollsAlong(horizontal)) return false;
  return true;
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
  // Never below the minimum, which clamp relies on. Content 300 high in a 400 high view without
  // insets gives max(0, -100) = 0, so both limits are 0 and the axis does not scroll.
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

void UIScrollView::moveContentOffset(CGPoint offset) {
  // An unchanged offset sends no scrollViewDidScroll.
  if (offset == contentOffset()) return;
  auto b = bounds();
  b.origin = offset;
  setBounds(b);
  notifyScroll();
}

void UIScrollView::setContentOffset(CGPoint offset) {
  VEXO_DCHECK_MAIN_THREAD();
  // Counted even when the offset stays the same. The glide ends, and its delegate hears so, before
  // the content moves. The offset is taken as given, without a clamp.
  ++offsetSets_;
  stopDecelerating();
  moveContentOffset(offset);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!animated) return setContentOffset(offset);
  ++offsetSets_;
  stopDecelerating();
  std::weak_ptr<UIScrollView> weak = weakAs<UIScrollView>();
  UIView::animateWithDuration(kSnapDuration, [weak, offset] {
    if (auto self = weak.lock()) self->setContentOffset(offset);
  }, [weak](bool) {
    // The end is reported whatever the completion's flag says, as long as the view still exists.
    auto self = weak.lock();
    if (!self) return;
    if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
  });
}

void UIScrollView::handlePan(UIPanGestureRecognizer& pan) {
  auto self = selfAs<UIScrollView>();
  auto d = delegate();
  const auto t = pan.translationInView(this);
  switch (pan.state()) {
    case UIGestureRecognizerState::Began:
      stopDecelerating();
      dragging_ = true;
      dragStartOffset_ = contentOffset();
      lastTranslation_ = t;
      lastMoveTime_ = TaskScheduler::shared().now();
      if (d) d->scrollViewWillBeginDragging(*this);
      [[fallthrough]];
    case UIGestureRecognizerState::Changed: {
      // Only a real change of translation renews the time, so repeated samples from a still finger
      // let it age towards kHoldStill.
      if (t != lastTranslation_) lastMoveTime_ = TaskScheduler::shared().now();
      lastTranslation_ = t;
      // The offset moves against the finger: from 100, a finger 30 points up (t.y = -30) asks for
      // 130. Working from the start of the drag and the whole translation, not step by step, lets
      // the slower pace past an edge undo itself when the finger returns.
      CGPoint wanted{dragStartOffset_.x - t.x, dragStartOffset_.y - t.y};
      // Scrolls only along axes the content is larger in (or always, when it bounces).
      auto min = minimumContentOffset(), max = maximumContentOffset();
      // An axis without range stays at its starting offset, whether or not bounces_ is set.
      if (max.x <= min.x) wanted.x = dragStartOffset_.x;
      if (max.y <= min.y) wanted.y = dragStartOffset_.y;
      auto clamped = clamp(wanted);
      if (bounces_) {  // past the edge the content follows at half the finger's pace
        // With an end at 600, a wanted 700 becomes 600 + 100 / 2 = 650. Inside the edges the
        // difference is zero and nothing changes.
        wanted.x = clamped.x + (wanted.x - clamped.x) / 2;
        wanted.y = clamped.y + (wanted.y - clamped.y) / 2;
      } else {
        wanted = clamped;
      }
      moveContentOffset(wanted);
      break;
    }
    case UIGestureRecognizerState::Ended:
    case UIGestureRecognizerState::Cancelled: endDragging(pan); break;
    default: break;
  }
}

void UIScrollView::endDragging(UIPanGestureRecognizer& pan) {
  dragging_ = false;
  auto d = delegate();
  const auto offset = contentOffset();
  const auto min = minimumContentOffset(), max = maximumContentOffset();
  // The flick, in the direction the offset moves: none from a finger that rested before it
  // lifted, or along an axis that does not scroll.
  CGPoint v = CGPointZero;
  // A cancelled pan leaves v at zero, so it can still settle or spring back but never flicks.
  if (pan.state() == UIGestureRecognizerState::Ended && TaskScheduler::shared().now() - lastMoveTime_ < kHoldStill) {
    const auto finger = pan.velocityInView(this);
    v = {-finger.x, -finger.y};
  }
  if (max.x <= min.x) v.x = 0;
  if (max.y <= min.y) v.y = 0;
  const double tau = decayTau();
  // Speed v fading with time constant tau covers v * tau in total. The rate of 0.998 gives tau of
  // about 0.4995 s, so 1000 points per second travels some 499.5 points.
  const CGPoint natural{offset.x + v.x * tau, offset.y + v.y * tau};
  CGPoint target = clamp(natural);
  if (paging_) {
    const auto size = bounds().size;
    auto page = [](double at, double start, double length, double velocity, double lo, double hi) {
      if (length <= 0) return std::clamp(at, lo, hi);
      double p = std::round(at / length);
      const double from = std::round(start / length);
      // A flick turns the page even when the nearest one is still the first: pages 300 wide,
      // lifted at 40 from page 0, round to 0, but at 800 points per second the target is page 1.
      if (velocity > kFlickVelocity) p = std::max(p, from + 1);
      if (velocity < -kFlickVelocity) p = std::min(p, from - 1);
      // However long the drag, it ends at most one page from where it began.
      p = std::clamp(p, from - 1, from + 1);
      // A last page that is only partly filled rests at the maximum: content 700 wide in a 300
      // wide view puts page 2 at 400, not 600.
      return std::clamp(p * length, lo, hi);
    };
    target = {page(offset.x, dragStartOffset_.x, size.width, v.x, min.x, max.x),
              page(offset.y, dragStartOffset_.y, size.height, v.y, min.y, max.y)};
  }
  if (d) d->scrollViewWillEndDragging(*this, CGPointMake(v.x / 1000, v.y / 1000), &target);
  target = clamp(target);  // content rests inside its edges, wherever a delegate aims
  const bool moves = target != offset;
  const uint64_t sets = offsetSets_;
  if (d) d->scrollViewDidEndDragging(*this, moves);
  // A delegate that moved the content itself as the finger lifted replaced the glide.
  if (!moves || offsetSets_ != sets) return;
  decelerate(v, natural, target);
  // Sent once the glide is set up, so isDecelerating() is already true and a delegate that sets
  // the offset here stops it.
  if (d) d->scrollViewWillBeginDecelerating(*this);
}

void UIScrollView::decelerate(CGPoint velocity, CGPoint natural, CGPoint target) {
  const auto offset = contentOffset();
  const auto min = minimumContentOffset(), max = maximumContentOffset();
  const double tau = decayTau();
  auto axis = [&](double from, double v, double nat, double to, double lo, double hi) {
    GlideAxis g;
    g.from = from, g.to = to, g.tau = tau;
    if (paging_) {
      g.tau = kPageTau;
      // A page turn takes the same time over any distance. An axis already in place gets no
      // duration and so does not prolong the glide.
      g.decay = from == to ? 0 : kSnapDuration;
      return g;
    }
    const bool edge = to == lo || to == hi;
    if (from < lo || from > hi) {
      if (to == std::clamp(from, lo, hi)) {  // from past the edge back to it: the spring
        g.a = from - to;
        // The spring's speed at t = 0 is b - a / kSpringTau, so this b makes it start at exactly
        // v.
        g.b = v + g.a / kSpringTau;
        g.spring = springDuration(g.a, g.b);
        return g;
      }
    } else if (edge && to == std::clamp(nat, lo, hi) && nat != to && v != 0) {
      // The glide reaches the edge still moving: along the decay curve up to it, then the
      // spring carries it past and back, or, without bounce, it stops there.
      const double share = 1 - (to - from) / (v * tau);
      // share is the part of the speed left at the edge. At 1000 points per second with the edge
      // 250 away it is 1 - 250 / 499.5, about 0.5, reached after 0.4995 * ln 2, about 0.35 s. A
      // glide that starts on the edge has share 1 and goes straight to the spring.
      g.decay = share > 0 && share < 1 ? -tau * std::log(share) : 0;
      if (bounces_) {
        g.b = v * share;  // the speed left at the edge
        g.spring = springDuration(0, g.b);
      }
      return g;
    }
    const double distance = std::abs(to - from);
    // The time for the remaining distance to shrink to kRestDistance: 50 points take 0.4995 * ln
    // 100, about 2.3 s. At or below that distance the logarithm would not be positive, so the
    // decay is zero and the first tick lands on the target.
    g.decay = distance > kRestDistance ? tau * std::log(distance / kRestDistance) : 0;
    return g;
  };
  // A tick still waiting from an earlier glide carries the old number and will be ignored.
  ++glide_;
  glideX_ = axis(offset.x, velocity.x, natural.x, target.x, min.x, max.x);
  glideY_ = axis(offset.y, velocity.y, natural.y, target.y, min.y, max.y);
  glideStart_ = TaskScheduler::shared().now();
  decelerating_ = true;
  scheduleGlideTick();
}

void UIScrollView::scheduleGlideTick() {
  auto& scheduler = TaskScheduler::shared();
  // Both axes share one timer that runs for the longer of them; the one that finishes first holds
  // its target.
  const double end = glideStart_ + std::max(glideX_.duration(), glideY_.duration());
  // Frames are counted from glideStart_, so late ticks do not add up. The 1e-9 below covers
  // rounding: 2.9999999999 frames count as 3, and the next tick is due at 4 instead of at 3 again.
  const double frame = CADisplayLink::frameDuration();
  // Each screen frame, and the last tick exactly at the end.
  const double due = std::min(end, glideStart_ + frame * (std::floor((scheduler.now() - glideStart_) / frame + 1e-9) + 1));
  std::weak_ptr<UIScrollView> weak = weakAs<UIScrollView>();
  glideTimer_ = scheduler.scheduleAt(due, [weak, glide = glide_] {
    if (auto self = weak.lock()) self->glideTick(glide);
  });
}

void UIScrollView::glideTick(uint64_t glide) {
  if (glide != glide_ || !decelerating_) return;
  // This timer has fired, so a stop from inside the scroll callback has nothing to cancel.
  glideTimer_ = 0;
  auto self = selfAs<UIScrollView>();
  const double now = TaskScheduler::shared().now(), t = now - glideStart_;
  // Compared as the last tick was scheduled, so rounding never leaves it short of the end.
  const bool last = now >= glideStart_ + std::max(glideX_.duration(), glideY_.duration());
  moveContentOffset(last ? CGPointMake(glideX_.to, glideY_.to) : CGPointMake(glideX_.at(t), glideY_.at(t)));
  if (glide != glide_ || !decelerating_) return;  // the scroll's delegate stopped it
  if (last) return endDecelerating();
  scheduleGlideTick();
}

void UIScrollView::stopDecelerating() {
  if (!decelerating_) return;
  if (glideTimer_) TaskScheduler::shared().cancel(glideTimer_);
  endDecelerating();
}

void UIScrollView::endDecelerating() {
  // All state is cleared before the delegate is told, so setting an offset in that callback finds
  // no glide and does not report the end twice.
  decelerating_ = false;
  glideTimer_ = 0;
  ++glide_;
  auto self = selfAs<UIScrollView>();
  if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

void UIScrollView::touchDown() { stopDecelerating(); }

void UIScrollView::liftWithoutPan() {
  if (dragging_ || decelerating_ || zooming_) return;
  // Inside the edges, and on a page when paging.
  const auto offset = contentOffset();
  CGPoint target = clamp(offset);
  const auto size = bounds().size;
  // A page that was stopped mid-turn settles on the nearest one, as there is no flick to favour a
  // direction.
  if (paging_ && size.width > 0 && size.height > 0)
    target = clamp({std::round(offset.x / size.width) * size.width, std::round(offset.y / size.height) * size.height});
  if (target == offset) return;
  decelerate(CGPointZero, offset, target);
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
}

std::shared_ptr<UIView> UIScrollView::zoomingView() {
  auto d = delegate();
  auto answer = d ? d->viewForZoomingInScrollView(*this) : std::nullopt;
  return answer ? *answer : nullptr;
}

void UIScrollView::applyZoom(double scale, CGPoint anchor) {
  auto view = zoomingView();
  if (!view) return;
  // Raising the upper limit to the minimum keeps the range valid when the maximum is set lower.
  scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
  if (scale == zoomScale_) return;
  // Keep the content point under `anchor` (in the scroll view's frame space) where it is.
  const auto offset = contentOffset();
  const double ratio = scale / zoomScale_;
  zoomScale_ = scale;
  view->setTransform(CGAffineTransformMakeScale(scale, scale));
  const auto size = view->bounds().size;
  // The view's bounds are not affected by its transform, so they give the unscaled size; centring
  // the view in the scaled size puts its corner at the content's origin.
  contentSize_ = {size.width * scale, size.height * scale};
  view->setCenter({contentSize_.width / 2, contentSize_.height / 2});
  // From offset 0 with the anchor at 195, doubling the scale gives (0 + 195) * 2 - 195 = 195. The
  // clamp wins over the anchor near an edge.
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
  // The smaller ratio lets the whole rect fit: 100 x 50 in a 300 x 400 view gives min(3, 8) = 3.
  double scale = std::clamp(std::min(b.width / rect.size.width, b.height / rect.size.height), minZoom_, maxZoom_);
  auto self = selfAs<UIScrollView>();
  auto apply = [self, scale, rect, b] {
    self->applyZoom(scale, CGPointZero);
    // Centres the rect. It is needed even when the scale does not change, since applyZoom then
    // returns without scrolling.
    self->setContentOffset(self->clamp({CGRectGetMidX(rect) * scale - b.width / 2, CGRectGetMidY(rect) * scale - b.height / 2}));
  };
  if (animated) UIView::animateWithDuration(kSnapDuration, apply, nullptr);
  else apply();
}

void UIScrollView::handlePinch(UIPinchGestureRecognizer& pinch) {
  auto self = selfAs<UIScrollView>();
  auto view = zoomingView();
  // Both limits start at 1, so pinches do nothing until the maximum is raised.
  if (!view || maxZoom_ <= minZoom_) {
    return;
  }
  auto d = delegate();
  auto here = pinch.locationInView(this);
  // Locations in this view include the content offset, as it is the bounds origin; applyZoom wants
  // the distance from the visible corner.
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
  // Moves just far enough to show the near side: at offset 0 in a 300 wide view, a rect from 350
  // to 400 gives 100. An axis on which the rect is already in view stays put.
  if (CGRectGetMinX(rect) < o.x) o.x = CGRectGetMinX(rect);
  else if (CGRectGetMaxX(rect) > o.x + b.size.width) o.x = CGRectGetMaxX(rect) - b.size.width;
  if (CGRectGetMinY(rect) < o.y) o.y = CGRectGetMinY(rect);
  else if (CGRectGetMaxY(rect) > o.y + b.size.height) o.y = CGRectGetMaxY(rect) - b.size.height;
  setContentOffset(clamp(o), animated);
}
