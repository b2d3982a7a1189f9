#pragma once
// The photo editor's surface: an outer scroll view zooming one container that holds the
// clipping view (and through it the zooming view with the picture and the edit layers), with
// the crop grid and the pixel-size label over it. Editing mode fits the picture to the view;
// clipping mode fits it into the crop area and lets the grid and gestures change the crop.
// It builds and restores the edit-state tree and renders the edited picture. Main thread only
// (the render's pixel work runs on a global queue with copies); held by the controller's
// view, the delegate and the controller weakly.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/photo/common/HXDispatchAfterCancelable.h"
#include "editor/photo/views/HXClippingViewDelegate.h"
#include "editor/photo/views/HXEditingViewData.h"
#include "editor/photo/views/HXGridViewDelegate.h"
#include "editor/photo/views/HXScrollView.h"
#include "platform/ui/UIGestureRecognizerDelegate.h"
#include "platform/ui/UIScrollViewDelegate.h"

class HXClippingView;
class HXEditingViewControllerLink;
class HXEditingViewDelegate;
class HXExtraAspectRatioProtocol;
class HXGridView;
class UIImage;
class UILabel;

// Gestures under way (editedOperation bits).
inline constexpr uint64_t HXEditedOperationDragging = 1;
inline constexpr uint64_t HXEditedOperationZooming = 2;
inline constexpr uint64_t HXEditedOperationResizing = 4;

class HXEditingView : public HXScrollView,
                      public UIScrollViewDelegate,
                      public UIGestureRecognizerDelegate,
                      public HXClippingViewDelegate,
                      public HXGridViewDelegate {
 public:
  static std::shared_ptr<HXEditingView> initWithFrame(const CGRect& frame);
  ~HXEditingView() override;

  std::shared_ptr<UIImage> image() const { return image_; }
  void setImage(const std::shared_ptr<UIImage>& image) { setImage(image, {}); }
  void setImage(const std::shared_ptr<UIImage>& image, const std::vector<double>& durations);
  std::shared_ptr<HXEditingViewDelegate> clippingDelegate() const { return clippingDelegate_.lock(); }
  void setClippingDelegate(const std::shared_ptr<HXEditingViewDelegate>& d) { clippingDelegate_ = d; }
  std::shared_ptr<HXEditingViewControllerLink> controller() const { return controller_.lock(); }
  void setController(const std::shared_ptr<HXEditingViewControllerLink>& c) { controller_ = c; }
  std::shared_ptr<HXClippingView> clippingView() const { return clippingView_; }
  std::shared_ptr<HXGridView> gridView() const { return gridView_.lock(); }
  std::shared_ptr<UIView> clipZoomView() const { return clipZoomView_.lock(); }
  // Null when the option asked for the result to be resized.
  std::shared_ptr<UILabel> imagePixel() const { return imagePixel_.lock(); }
  bool isClipping() const { return clipping_; }
  CGRect clippingRect() const { return clippingRect_; }
  CGSize clippingMinSize() const { return clippingMinSize_; }
  CGRect clippingMaxRect() const { return clippingMaxRect_; }
  CGSize referenceSize() const { return referenceSize_; }
  CGSize imageSize() const { return imageSize_; }
  double editToolbarDefaultHeight() const { return editToolbarDefaultHeight_; }
  void setEditToolbarDefaultHeight(double h) { editToolbarDefaultHeight_ = h; }
  double defaultMaximumZoomScale() const { return defaultMaximumZoomScale_; }
  uint64_t editedOperation() const { return editedOperation_; }
  UIEdgeInsets extraSafeAreaInsets() const { return extraSafeAreaInsets_; }
  // The crop area: the bounds less the safe area, a margin and the bottom toolbar.
  UIEdgeInsets refer_clippingInsets() const;
  CGRect refer_clippingRect() const;

  // The crop frame in this view's coordinates, held to the crop area in clipping mode.
  void setClippingRect(const CGRect& rect);
  void setClippingMinSize(CGSize size);
  void setClippingMaxRect(const CGRect& rect);

  void setClipping(bool clipping) { setClipping(clipping, false); }
  // Opens or closes clipping mode; closing keeps the new crop. Nothing without a picture.
  void setClipping(bool clipping, bool animated);
  // Closes clipping mode back to the geometry saved when it opened.
  void cancelClipping(bool animated);
  // That geometry again, without animation or delegate calls.
  void cancel();
  void reset();
  bool canReset() const;
  void rotate();

  uint64_t defaultAspectRatioIndex() const { return defaultAspectRatioIndex_; }
  // Applied once, the first time clipping mode opens.
  void setDefaultAspectRatioIndex(uint64_t index);
  void setAspectRatioIndex(uint64_t index);
  uint64_t aspectRatioIndex() const;
  std::optional<std::vector<std::string>> aspectRatioDescs() const;
  bool fixedAspectRatio() const { return fixedAspectRatio_; }
  void setFixedAspectRatio(bool fixed) { fixedAspectRatio_ = fixed; }
  const std::vector<std::shared_ptr<HXExtraAspectRatioProtocol>>& extraAspectRatioList() const;
  void setExtraAspectRatioList(std::vector<std::shared_ptr<HXExtraAspectRatioProtocol>> list);

  // The edited picture (crop, turn, filter, layers) handed to the completion on the main queue;
  // what is on screen when the pixels cannot be rendered.
  void createEditImage(std::function<void(std::shared_ptr<UIImage>)> completion) {
    createEditImage(std::move(completion), true);
  }
  // Without the screen capture the completion gets null when the pixels cannot be rendered
  // (a fixed-size crop must not hand a capture over as the crop).
  void createEditImage(std::function<void(std::shared_ptr<UIImage>)> completion, bool captureFallback);
  std::optional<HXEditingViewPhotoEditData> photoEditData() const;
  void setPhotoEditData(const std::optional<HXEditingViewPhotoEditData>& data);
  void updateImagePixelText();

  // Picture helpers the editor itself does not call. The picture turned about its centre
  // (clockwise as seen for positive degrees) on a canvas that holds it.
  static std::shared_ptr<UIImage> imageRotatedByDegrees(const std::shared_ptr<UIImage>& image, double degrees);
  // Code 1 a half turn, 2 a quarter, 3 three quarters (the sides exchanged); any other code
  // the picture as it is, redrawn.
  static std::shared_ptr<UIImage> image(const std::shared_ptr<UIImage>& image, int64_t rotation);

  std::shared_ptr<UIView> hitTest(CGPoint point) override;
  bool touchesShouldBegin(const UITouchList& touches, const std::shared_ptr<UIView>& contentView) override;
  bool touchesShouldCancelInContentView(const std::shared_ptr<UIView>& view) override;

  // ---- as the clipping view's delegate ----
  ZoomingBlock hx_clippingViewWillBeginZooming(HXClippingView& view) override;
  void hx_clippingViewDidZoom(HXClippingView& view) override;
  void hx_clippingViewDidEndZooming(HXClippingView& view) override;
  void hx_clippingViewWillBeginDragging(HXClippingView& view) override;
  void hx_clippingViewDidEndDecelerating(HXClippingView& view) override;
  // The fixed-size crop mode's turn: the picture itself is turned and handed to the controller;
  // without the controller link (not that mode) the clipping view turns its crop as usual.
  std::optional<Done> vn_rotate(HXClippingView& view, int64_t angle) override;

  // ---- as the grid's delegate ----
  std::optional<Done> hx_gridViewDidBeginResizing(HXGridView&) override;
  std::optional<Done> hx_gridViewDidResizing(HXGridView&) override;
  std::optional<Done> hx_gridViewDidEndResizing(HXGridView&) override;
  std::optional<Done> hx_gridViewDidAspectRatio(HXGridView&) override;

  // ---- as its own scroll-view and recognizer delegate ----
  std::optional<std::shared_ptr<UIView>> viewForZoomingInScrollView(UIScrollView&) override;
  std::optional<Done> scrollViewDidZoom(UIScrollView&) override;
  std::optional<Done> scrollViewDidEndZooming(UIScrollView&, UIView*, double) override;
  std::optional<bool> gestureRecognizer(UIGestureRecognizer&, UITouch&) override;
  using UIGestureRecognizerDelegate::gestureRecognizer;

  explicit HXEditingView(const CGRect& frame) : HXScrollView(frame) {}

 private:
  void setUp();
  void resetContentSize();
  void setSubViewData();
  void fixedLongImage();
  void refreshImageZoomViewCenter();
  // The outer zoom left after clipping: less the more the picture was zoomed in the crop.
  void applyOuterZoomLimit();
  void finishOpening();
  void supplementHandle();
  void beginEditing(uint64_t bit);
  void clearBit(uint64_t bit);
  void hideMaskAndCancelPending();
  void centreLabelOnGrid();
  void setOverlaysAlpha(double alpha);
  void tell(std::optional<Done> (HXEditingViewDelegate::*event)(HXEditingView&));
  bool isFixedSizeCrop() const;

  std::shared_ptr<UIImage> image_;
  std::weak_ptr<HXEditingViewDelegate> clippingDelegate_;
  std::weak_ptr<HXEditingViewControllerLink> controller_;
  std::shared_ptr<HXClippingView> clippingView_;
  std::weak_ptr<HXGridView> gridView_;
  std::weak_ptr<UIView> clipZoomView_;
  std::weak_ptr<UILabel> imagePixel_;
  bool clipping_ = false;
  bool fixedAspectRatio_ = false;
  CGSize clippingMinSize_;
  CGRect clippingMaxRect_;
  CGRect clippingRect_;
  CGSize referenceSize_;
  CGSize imageSize_;
  double editToolbarDefaultHeight_ = 44;
  double defaultMaximumZoomScale_ = 2.5;
  uint64_t defaultAspectRatioIndex_ = 0;
  uint64_t onceDefaultAspectRatioIndex_ = 0;
  uint64_t old_aspectRatio_ = 0;
  uint64_t editedOperation_ = 0;
  UIEdgeInsets extraSafeAreaInsets_;
  HXDelayedBlockHandle maskViewBlock_;
};
