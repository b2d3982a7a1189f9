#pragma once
// A zoomable, pannable picture of the preview pages: fitted to the width and centred when
// short, zoomed by pinch or double tap up to a limit that grows for wide pictures and in crop
// mode, with room around the crop frame so that every part of the picture can be brought
// under it. It keeps at most one still-picture request, cancelled when another asset is set,
// and shows the download progress of cloud photos. Main thread only; made by `initWithFrame`.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/media/PHImageManager.h"
#include "platform/ui/UIGestureRecognizerDelegate.h"
#include "platform/ui/UIScrollViewDelegate.h"
#include "platform/ui/UIView.h"

class PHAsset;
class UIImageView;
class UIScrollView;
class UITapGestureRecognizer;
class VNQMProgressView;
struct VNQMAssetModel;

class VNQMPhotoPreviewView : public UIView, public UIScrollViewDelegate, public UIGestureRecognizerDelegate {
 public:
  using UIView::UIView;
  static std::shared_ptr<VNQMPhotoPreviewView> initWithFrame(const CGRect& frame);

  const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<UIView>& imageContainerView() const { return imageContainerView_; }
  const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<VNQMProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<VNQMAssetModel>& model() const { return model_; }
  // A GIF shows its still first, then its animation; anything else goes through setAsset.
  void setModel(std::shared_ptr<VNQMAssetModel> model);
  const std::shared_ptr<PHAsset>& asset() const { return asset_; }
  // Cancels the earlier request, adapts the zoom limit to the asset and asks for its picture.
  // Null only cancels (the picture shown stays).
  void setAsset(std::shared_ptr<PHAsset> asset);
  bool allowCrop() const { return allowCrop_; }
  void setAllowCrop(bool allow);
  CGRect cropRect() const { return cropRect_; }
  void setCropRect(const CGRect& rect) { cropRect_ = rect; }
  // 0 when no request is outstanding.
  PHImageRequestID imageRequestID() const { return imageRequestID_; }
  std::function<void()> singleTapGestureBlock;
  std::function<void(double progress)> imageProgressUpdateBlock;

  // Back to scale 1 and fitted again.
  void recoverSubviews();
  void resizeSubviews();
  void refreshScrollViewContentSize();
  void refreshImageContainerViewCenter();
  void configProgressView();
  void singleTap(UITapGestureRecognizer& tap);
  void doubleTap(UITapGestureRecognizer& tap);

  std::optional<std::shared_ptr<UIView>> viewForZoomingInScrollView(UIScrollView&) override;
  std::optional<Done> scrollViewWillBeginZooming(UIScrollView&, UIView*) override;
  std::optional<Done> scrollViewDidZoom(UIScrollView&) override;
  std::optional<Done> scrollViewDidEndZooming(UIScrollView&, UIView*, double scale) override;
  // The page's taps go on beside the recognizers of the views around it (a pager's item tap).
  using UIGestureRecognizerDelegate::gestureRecognizer;
  std::optional<bool> gestureRecognizer(UIGestureRecognizer& recognizer, UIGestureRecognizer& other) override;

  static constexpr double kMaximumZoomScale = 2.5;
  static constexpr double kCropMaximumZoomScale = 4.0;

 protected:
  void layoutSubviews() override;

 private:
  void setUp();
  // The crop flag's limit, raised for pictures more than 1.5 times as wide as high.
  void configMaximumZoomScale();
  void showGifAnimation(const std::shared_ptr<VNQMAssetModel>& model);

  std::shared_ptr<UIScrollView> scrollView_;
  std::shared_ptr<UIView> imageContainerView_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<VNQMProgressView> progressView_;
  std::shared_ptr<VNQMAssetModel> model_;
  std::shared_ptr<PHAsset> asset_;
  bool allowCrop_ = false;
  CGRect cropRect_;
  PHImageRequestID imageRequestID_ = 0;
};
