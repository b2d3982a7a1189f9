#pragma once
// The crop scroll view: its frame (in the editing view's container) is the crop frame and its
// content the zooming view with the picture and the edit layers. Zooming and scrolling move the
// picture under the frame; quarter turns of its own transform turn the crop. It keeps the
// picture covering the frame, animates re-fits, resets and turns, saves the geometry at each
// setCropRect for cancel, and hands out and restores its part of the edit state. Main thread
// only; held by its superview, the delegate weakly.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/photo/views/HXClippingViewData.h"
#include "editor/photo/views/HXScrollView.h"
#include "platform/ui/UIGestureRecognizerDelegate.h"
#include "platform/ui/UIScrollViewDelegate.h"

class HXClippingViewDelegate;
class HXZoomingView;
class UIImage;

class HXClippingView : public HXScrollView, public UIScrollViewDelegate, public UIGestureRecognizerDelegate {
 public:
  static std::shared_ptr<HXClippingView> initWithFrame(const CGRect& frame);
  ~HXClippingView() override;

  std::shared_ptr<UIImage> image() const { return image_; }
  void setImage(const std::shared_ptr<UIImage>& image) { setImage(image, {}); }
  void setImage(const std::shared_ptr<UIImage>& image, const std::vector<double>& durations);
  std::shared_ptr<HXClippingViewDelegate> clippingDelegate() const { return clippingDelegate_.lock(); }
  void setClippingDelegate(const std::shared_ptr<HXClippingViewDelegate>& d) { clippingDelegate_ = d; }
  std::shared_ptr<HXZoomingView> zoomingView() const { return zoomingView_.lock(); }
  // Twice the vector from the crop area's centre to the superview's centre.
  CGPoint offsetSuperCenter() const { return offsetSuperCenter_; }
  void setOffsetSuperCenter(CGPoint p) { offsetSuperCenter_ = p; }
  bool isReseting() const { return reseting_; }
  bool isRotating() const { return rotating_; }
  // The area (superview coordinates) a re-fitted frame may fill.
  CGRect editRect() const { return editRect_; }
  void setEditRect(const CGRect& r) { editRect_ = r; }
  CGRect cropRect() const { return cropRect_; }
  bool useGesture() const { return useGesture_; }
  void setUseGesture(bool use) { useGesture_ = use; }
  // Degrees: 0, ±90, ±180 or ±270.
  int64_t angle() const { return angle_; }
  double first_minimumZoomScale() const { return firstMinimumZoomScale_; }
  double defaultMaximumZoomScale() const { return defaultMaximumZoomScale_; }
  CGRect normalRect() const { return normalRect_; }
  CGRect saveRect() const { return saveRect_; }

  // Makes R the frame with the picture kept in place and size on screen; saves for cancel.
  void setCropRect(const CGRect& rect);
  // Back to the geometry saved by the last setCropRect; nothing when none was saved.
  void cancel();
  void reset() { resetToRect(CGRectZero); }
  // Animated back to the untouched geometry, fitted to `rect` unless it is the zero rectangle.
  void resetToRect(const CGRect& rect);
  bool canReset() const;
  bool canResetWithRect(const CGRect& rect) const;
  // `rect` (superview coordinates) moved and cut to lie on the picture.
  CGRect cappedCropRectInImageRectWithCropRect(CGRect rect) const;
  // Grows the frame to hold `rect` (superview coordinates) when it leaves the picture.
  void zoomInToRect(const CGRect& rect);
  void zoomOutToRect(const CGRect& rect) { zoomOutToRect(rect, nullptr); }
  // Animates so that the picture inside `rect` fills the edit area. The completion also runs
  // when a drag or deceleration refuses the re-fit, so the caller's state never stays pending.
  void zoomOutToRect(const CGRect& rect, std::function<void()> completion);
  // A quarter turn: clockwise subtracts 90 degrees.
  void rotateClockwise(bool clockwise);
  // Radians of a turn of 0, ±90, ±180 or ±270 degrees; 0 for any other angle.
  static double radiansForAngle(int64_t angle);
  // The edit layers inside `rect` (superview coordinates), turned by `radians`; null when empty.
  std::shared_ptr<UIImage> editOtherImagesInRect(const CGRect& rect, double radians);

  std::optional<HXClippingViewPhotoEditData> photoEditData() const;
  void setPhotoEditData(const std::optional<HXClippingViewPhotoEditData>& data);

  std::shared_ptr<UIView> hitTest(CGPoint point) override;

  // ---- as its own scroll-view and recognizer delegate ----
  std::optional<std::shared_ptr<UIView>> viewForZoomingInScrollView(UIScrollView&) override;
  std::optional<Done> scrollViewDidZoom(UIScrollView&) override;
  std::optional<Done> scrollViewWillBeginZooming(UIScrollView&, UIView*) override;
  std::optional<Done> scrollViewDidEndZooming(UIScrollView&, UIView*, double) override;
  std::optional<Done> scrollViewWillBeginDragging(UIScrollView&) override;
  std::optional<Done> scrollViewDidEndDragging(UIScrollView&, bool willDecelerate) override;
  std::optional<Done> scrollViewDidEndDecelerating(UIScrollView&) override;
  std::optional<bool> gestureRecognizer(UIGestureRecognizer&, UITouch&) override;
  using UIGestureRecognizerDelegate::gestureRecognizer;

  explicit HXClippingView(const CGRect& frame) : HXScrollView(frame) {}

 private:
  void setUp();
  void resetMinimumZoomScale();
  bool verifyRect(const CGRect& rect) const;
  void transformRotate(int64_t angle);
  void refreshImageZoomViewCenter();
  // The frame with the view's own transform applied.
  CGRect displayedRect() const;
  CGPoint superCenter() const;
  // Tells the delegate's block (if any) the frame, inside the animation that changes it.
  void tellZoomingFrame();
  bool isFixedSizeCrop() const;

  std::shared_ptr<UIImage> image_;
  std::weak_ptr<HXClippingViewDelegate> clippingDelegate_;
  std::weak_ptr<HXZoomingView> zoomingView_;
  CGPoint offsetSuperCenter_;
  bool reseting_ = false, rotating_ = false, useGesture_ = false;
  CGRect editRect_, cropRect_, normalRect_, saveRect_;
  int64_t angle_ = 0;
  double firstMinimumZoomScale_ = 0;
  double defaultMaximumZoomScale_ = 5;

  // saved by setCropRect, restored by cancel
  CGRect oldFrame_;
  double oldZoomScale_ = 1, oldMinimumZoomScale_ = 1, oldMaximumZoomScale_ = 1;
  CGSize oldContentSize_;
  CGPoint oldContentOffset_;
  CGAffineTransform oldTransform_;
  int64_t oldAngle_ = 0;
};
