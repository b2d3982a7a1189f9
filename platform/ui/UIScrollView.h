#pragma once
// A view that shows part of a larger content: the content offset is its bounds origin.
// Dragging scrolls (with its pan recognizer), paging snaps to whole pages, pinching zooms the
// delegate's zooming view between the minimum and maximum scale. There is no free-running
// deceleration: a drag stops where the finger lifts. Main thread only.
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
  bool isDecelerating() const { return decelerating_; }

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

 protected:
  void didMoveToSuperview() override;
  // A subclass hook after each change of offset.
  virtual void didScroll() {}

 private:
  void ensureRecognizers();
  void handlePan(UIPanGestureRecognizer& pan);
  void handlePinch(UIPinchGestureRecognizer& pinch);
  std::shared_ptr<UIView> zoomingView();
  void applyZoom(double scale, CGPoint anchor);
  CGPoint clamp(CGPoint offset) const;
  void notifyScroll();
  void endDecelerating();

  CGSize contentSize_;
  UIEdgeInsets contentInset_;
  bool paging_ = false, scrollEnabled_ = true, bounces_ = true;
  bool scrollsToTop_ = true, showsHorizontalScrollIndicator_ = true, showsVerticalScrollIndicator_ = true;
  int64_t contentInsetAdjustmentBehavior_ = 0;
  bool automaticallyAdjustsScrollIndicatorInsets_ = true;
  bool dragging_ = false, decelerating_ = false, zooming_ = false;
  double minZoom_ = 1, maxZoom_ = 1, zoomScale_ = 1, pinchStartScale_ = 1;
  CGPoint dragStartOffset_;
  std::weak_ptr<UIScrollViewDelegate> delegate_;
  std::shared_ptr<UIPanGestureRecognizer> pan_;
  std::shared_ptr<UIPinchGestureRecognizer> pinch_;
};
