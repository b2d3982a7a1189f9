#pragma once
// A view that shows part of a larger content: the content offset is its bounds origin.
// Dragging scrolls (with its pan recognizer); a flick glides on to rest on the clock, past an
// edge it springs back, paging snaps to whole pages, and a touch stops a glide where it is.
// Pinching zooms the delegate's zooming view between the minimum and maximum scale. Main
// thread only.
#include <cstdint>
#include <memory>

#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIScrollViewDelegate.h"
#include "platform/ui/UIView.h"

class UIScrollView : public UIView {
 public:
  UIScrollView();
  explicit UIScrollView(const CGRect& frame);

  CGSize contentSize() const { return contentSize_; }
  void setContentSize(CGSize size);
  CGPoint contentOffset() const { return bounds().origin; }
  void setContentOffset(CGPoint offset);
  void setContentOffset(CGPoint offset, bool animated);
  UIEdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const UIEdgeInsets& insets);
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool p) { paging_ = p; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e);
  bool bounces() const { return bounces_; }
  void setBounces(bool b) { bounces_ = b; }
  // Settings kept for the views that set them; nothing here draws indicators or adds the
  // safe area to the insets on its own.
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool s) { scrollsToTop_ = s; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
  void setShowsHorizontalScrollIndicator(bool s) { showsHorizontalScrollIndicator_ = s; }
  bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
  void setShowsVerticalScrollIndicator(bool s) { showsVerticalScrollIndicator_ = s; }
  // UIScrollViewContentInsetAdjustmentBehavior: 0 automatic, 1 scrollable axes, 2 never, 3 always.
  int64_t contentInsetAdjustmentBehavior() const { return contentInsetAdjustmentBehavior_; }
  void setContentInsetAdjustmentBehavior(int64_t b) { contentInsetAdjustmentBehavior_ = b; }
  bool automaticallyAdjustsScrollIndicatorInsets() const { return automaticallyAdjustsScrollIndicatorInsets_; }
  void setAutomaticallyAdjustsScrollIndicatorInsets(bool a) { automaticallyAdjustsScrollIndicatorInsets_ = a; }
  bool isDragging() const { return dragging_; }
  // From the lift of a drag that leaves the content moving (a glide, a page snap or a spring
  // back from past an edge) until it rests or a touch or a set offset stops it.
  bool isDecelerating() const { return decelerating_; }
  // UIScrollViewDecelerationRateNormal: the share of its speed a glide keeps each millisecond.
  static constexpr double kDecelerationRate = 0.998;

  double minimumZoomScale() const { return minZoom_; }
  void setMinimumZoomScale(double s) { minZoom_ = s; }
  double maximumZoomScale() const { return maxZoom_; }
  void setMaximumZoomScale(double s) { maxZoom_ = s; }
  double zoomScale() const { return zoomScale_; }
  void setZoomScale(double scale) { setZoomScale(scale, false); }
  void setZoomScale(double scale, bool animated);
  // Zooms so that `rect` (in the zooming view's coordinates) fills the scroll view.
  void zoomToRect(CGRect rect, bool animated);
  bool isZooming() const { return zooming_; }
  // Pinches are held to the zoom limits as they move, so no zoom ever springs back.
  bool isZoomBouncing() const { return false; }

  std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& d) { delegate_ = d; }
  std::shared_ptr<UIPanGestureRecognizer> panGestureRecognizer();
  std::shared_ptr<UIPinchGestureRecognizer> pinchGestureRecognizer();

  // The offsets the content may rest at.
  CGPoint minimumContentOffset() const;
  CGPoint maximumContentOffset() const;
  void scrollRectToVisible(CGRect rect, bool animated);
  // A drag along an axis this view cannot scroll, inside a scroll view that can, is left to
  // that outer view: a horizontal pager's vertical pages let a sideways drag turn the page.
  bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

 protected:
  void didMoveToSuperview() override;
  // A subclass hook after each change of offset.
  virtual void didScroll() {}

 private:
  void ensureRecognizers();
  bool scrollsAlong(bool horizontal) const;
  void handlePan(UIPanGestureRecognizer& pan);
  void handlePinch(UIPinchGestureRecognizer& pinch);
  std::shared_ptr<UIView> zoomingView();
  void applyZoom(double scale, CGPoint anchor);
  CGPoint clamp(CGPoint offset) const;
  void notifyScroll();
  // Moves the content as a drag or a glide does, without stopping the glide.
  void moveContentOffset(CGPoint offset);
  void endDragging(UIPanGestureRecognizer& pan);
  // The glide from the lift at `velocity` (points per second, offset direction) to `target`.
  void decelerate(CGPoint velocity, CGPoint natural, CGPoint target);
  void scheduleGlideTick();
  void glideTick(uint64_t glide);
  void stopDecelerating();
  void endDecelerating();
  // A touch came down: a glide stops where it is. All fingers up without a pan: content
  // left past an edge springs back.
  void touchDown();
  void liftWithoutPan();

  // One axis of a glide: from `from` to `to` along the decay curve (time constant `tau`)
  // in `decay` seconds, then, about `to`, the damped spring (a + b t) e^(-t / spring time
  // constant) for `spring` seconds.
  struct GlideAxis {
    double from = 0, to = 0, tau = 1, decay = 0;
    double a = 0, b = 0, spring = 0;
    double at(double t) const;
    double duration() const { return decay + spring; }
  };

  CGSize contentSize_;
  UIEdgeInsets contentInset_;
  bool paging_ = false, scrollEnabled_ = true, bounces_ = true;
  bool scrollsToTop_ = true, showsHorizontalScrollIndicator_ = true, showsVerticalScrollIndicator_ = true;
  int64_t contentInsetAdjustmentBehavior_ = 0;
  bool automaticallyAdjustsScrollIndicatorInsets_ = true;
  bool dragging_ = false, decelerating_ = false, zooming_ = false;
  double minZoom_ = 1, maxZoom_ = 1, zoomScale_ = 1, pinchStartScale_ = 1;
  CGPoint dragStartOffset_, lastTranslation_;
  double lastMoveTime_ = 0;
  // Public offset changes, so a delegate's own move at the lift replaces the glide.
  uint64_t offsetSets_ = 0;
  GlideAxis glideX_, glideY_;
  double glideStart_ = 0;
  uint64_t glide_ = 0, glideTimer_ = 0;  // glide_ counts glides, so a stale tick does nothing
  std::weak_ptr<UIScrollViewDelegate> delegate_;
  std::shared_ptr<UIPanGestureRecognizer> pan_;
  std::shared_ptr<UIPinchGestureRecognizer> pinch_;
};
