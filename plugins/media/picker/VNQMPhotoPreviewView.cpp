/*
 * Shows one photo or GIF in a page that can be zoomed and panned. Data comes in through setModel,
 * which sends a GIF down its own path and hands other assets to setAsset. Both paths end in an
 * asynchronous callback that first checks that the page still holds what was asked for, then sets
 * the image and calls resizeSubviews to fit it. The scroll view's delegate calls keep the zoomed
 * container centred and, in crop mode, take its insets away and put them back. The sizes of the
 * scroll view must be set before fitting, since the fit is worked out from them.
 */
#include "plugins/media/picker/VNQMPhotoPreviewView.h"

#include <algorithm>
#include <cmath>

#include "platform/media/PHAsset.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "plugins/media/picker/UIImageVNQMGIF.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMProgressView.h"

namespace {
constexpr double kGutter = 10;        // each side of a page, so that pages stand apart
constexpr double kProgressSide = 40;
constexpr double kWideRatio = 1.5;    // wider pictures may zoom further
constexpr double kMinimumProgress = 0.02;  // a starting download shows at once
constexpr int64_t kNeverAdjustInsets = 2;
}  // namespace

// setUp runs after construction because it asks for shared and weak pointers to the view, which
// exist only once a shared_ptr owns it.
std::shared_ptr<VNQMPhotoPreviewView> VNQMPhotoPreviewView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<VNQMPhotoPreviewView>(frame);
  view->setUp();
  return view;
}

void VNQMPhotoPreviewView::setUp() {
  scrollView_ = std::make_shared<UIScrollView>();
  scrollView_->setMaximumZoomScale(kMaximumZoomScale);
  scrollView_->setMinimumZoomScale(1.0);
  scrollView_->setMultipleTouchEnabled(true);
  scrollView_->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(selfAs<VNQMPhotoPreviewView>()));
  // UIKit answers a tap on the status bar only when a single scroll view on screen accepts it, so
  // a page stays out of that.
  scrollView_->setScrollsToTop(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(true);
  // Crop mode sets insets of its own, and automatic ones would be added to them.
  scrollView_->setContentInsetAdjustmentBehavior(kNeverAdjustInsets);
  addSubview(scrollView_);

  imageContainerView_ = std::make_shared<UIView>();
  imageContainerView_->setClipsToBounds(true);
  imageContainerView_->setContentMode(UIViewContentMode::ScaleAspectFill);
  scrollView_->addSubview(imageContainerView_);

  imageView_ = std::make_shared<UIImageView>();
  imageView_->setBackgroundColor(UIColor::colorWithWhite(1, 0.5));
  imageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  imageContainerView_->addSubview(imageView_);

  // The view keeps its recognizers alive, so a strong capture in their handlers would form a cycle
  // and the view would never be freed.
  std::weak_ptr<VNQMPhotoPreviewView> weak = weakAs<VNQMPhotoPreviewView>();
  auto tap1 = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->singleTap(static_cast<UITapGestureRecognizer&>(r));
  });
  addGestureRecognizer(tap1);
  auto tap2 = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->doubleTap(static_cast<UITapGestureRecognizer&>(r));
  });
  tap2->setNumberOfTapsRequired(2);
  // The single tap waits until a second tap is ruled out. Without this, a double tap would also
  // run singleTapGestureBlock.
  tap1->requireGestureRecognizerToFail(tap2);
  auto delegate = std::static_pointer_cast<UIGestureRecognizerDelegate>(selfAs<VNQMPhotoPreviewView>());
  tap1->setDelegate(delegate);
  tap2->setDelegate(delegate);
  addGestureRecognizer(tap2);

  configProgressView();
}

// The indicator is a child of the page and not of the scroll view, so it neither moves nor grows
// with the picture.
void VNQMPhotoPreviewView::configProgressView() {
  progressView_ = std::make_shared<VNQMProgressView>();
  progressView_->setHidden(true);
  addSubview(progressView_);
}

void VNQMPhotoPreviewView::setModel(std::shared_ptr<VNQMAssetModel> given) {
  model_ = std::move(given);
  // Back to scale 1 before new content arrives, because resizeSubviews lays out the container for
  // that scale.
  scrollView_->setZoomScale(1.0, false);
  if (!model_) return;
  if (model_->type != VNQMAssetModelMediaTypePhotoGif) return setAsset(model_->asset);
  auto model = model_;
  std::weak_ptr<VNQMPhotoPreviewView> weak = weakAs<VNQMPhotoPreviewView>();
  auto asked = std::make_shared<bool>(false);  // the still may come twice; the data is asked once
  VNQMImageManager::manager()->getPhotoWithAsset(
      model->asset,
      [weak, model, asked](std::shared_ptr<UIImage> photo, const PHImageResultInfo&, bool) {
        auto self = weak.lock();
        // Drops a callback that comes after the page moved on to another model. Once the first
        // still is in, later ones are dropped too, or they could replace the animation with a
        // still.
        if (!self || self->model_ != model || *asked) return;
        *asked = true;
        self->imageView_->setImage(std::move(photo));
        self->resizeSubviews();
        self->showGifAnimation(model);
      },
      nullptr, false);
}

void VNQMPhotoPreviewView::showGifAnimation(const std::shared_ptr<VNQMAssetModel>& model) {
  std::weak_ptr<VNQMPhotoPreviewView> weak = weakAs<VNQMPhotoPreviewView>();
  VNQMImageManager::manager()->getOriginalPhotoDataWithAsset(
      model->asset, [weak, model](std::vector<uint8_t> data, const PHImageResultInfo&, bool degraded) {
        auto self = weak.lock();
        // Degraded data is ignored, and so is data for a model the page no longer holds.
        if (!self || self->model_ != model || degraded) return;
        auto animated = sd_qm_animatedGIFWithData(std::move(data));
        if (!animated) return;  // undecodable data keeps the still
        self->imageView_->setImage(std::move(animated));
        self->resizeSubviews();
      });
}

// The new asset is stored before configMaximumZoomScale, which reads its pixel size, and before
// the request, whose callbacks compare against it.
void VNQMPhotoPreviewView::setAsset(std::shared_ptr<PHAsset> asset) {
  if (asset_ && imageRequestID_ != 0) PHImageManager::defaultManager().cancelImageRequest(imageRequestID_);
  imageRequestID_ = 0;
  asset_ = std::move(asset);
  configMaximumZoomScale();
  if (!asset_) return;
  auto asked = asset_;
  std::weak_ptr<VNQMPhotoPreviewView> weak = weakAs<VNQMPhotoPreviewView>();
  imageRequestID_ = VNQMImageManager::manager()->getPhotoWithAsset(
      asked,
      [weak, asked](std::shared_ptr<UIImage> photo, const PHImageResultInfo&, bool degraded) {
        auto self = weak.lock();
        // Cancelling may not stop a callback already on its way, so the asset is compared as well.
        if (!self || self->asset_ != asked) return;
        self->imageView_->setImage(std::move(photo));
        self->resizeSubviews();
        self->progressView_->setHidden(true);
        if (self->imageProgressUpdateBlock) self->imageProgressUpdateBlock(1);
        // A degraded picture is shown, but the id is kept so that the request for the full one can
        // still be cancelled.
        if (!degraded) self->imageRequestID_ = 0;
      },
      [weak, asked](double progress, const std::optional<NSError>&, bool*, const PHImageResultInfo&) {
        auto self = weak.lock();
        if (!self || self->asset_ != asked) return;
        self->progressView_->setHidden(false);
        self->bringSubviewToFront(self->progressView_);
        progress = std::max(progress, kMinimumProgress);
        self->progressView_->setProgress(progress);
        // Values below 1 are passed on from here, 0.005 as 0.02 for example. The final 1 is
        // reported by the picture callback above, so here it only hides the indicator and clears
        // the id.
        if (progress < 1) {
          if (self->imageProgressUpdateBlock) self->imageProgressUpdateBlock(progress);
        } else {
          self->progressView_->setHidden(true);
          self->imageRequestID_ = 0;
        }
      },
      true);
}

// Only the zoom limit changes at once. The crop room in the content size and insets follows at the
// next resizeSubviews or end of a zoom.
void VNQMPhotoPreviewView::setAllowCrop(bool allow) {
  allowCrop_ = allow;
  configMaximumZoomScale();
}

void VNQMPhotoPreviewView::configMaximumZoomScale() {
  double maximum = allowCrop_ ? kCropMaximumZoomScale : kMaximumZoomScale;
  if (asset_ && asset_->pixelHeight() > 0) {
    const double ratio = double(asset_->pixelWidth()) / double(asset_->pixelHeight());
    // The factor is 1 at the threshold, so the limit grows without a jump: 600 x 200 has ratio 3,
    // which doubles 2.5 to 5, or 4 to 8 in crop mode. An asset of zero height skips this division.
    if (ratio > kWideRatio) maximum *= ratio / kWideRatio;
  }
  scrollView_->setMaximumZoomScale(maximum);
}

// The scroll view gets its frame first, because recoverSubviews fits the picture to its width.
// Each layout pass therefore also ends a zoom.
void VNQMPhotoPreviewView::layoutSubviews() {
  const CGSize size = bounds().size;
  scrollView_->setFrame(CGRectMake(kGutter, 0, size.width - 2 * kGutter, size.height));
  progressView_->setFrame(
      CGRectMake((size.width - kProgressSide) / 2, (size.height - kProgressSide) / 2, kProgressSide, kProgressSide));
  recoverSubviews();
}

void VNQMPhotoPreviewView::recoverSubviews() {
  scrollView_->setZoomScale(1.0, false);
  resizeSubviews();
}

void VNQMPhotoPreviewView::resizeSubviews() {
  const double width = scrollView_->bounds().size.width;
  const double viewHeight = bounds().size.height;
  CGRect frame = CGRectMake(0, 0, width, imageContainerView_->bounds().size.height);
  auto image = imageView_->image();
  const double imageWidth = image ? image->size().width : 0, imageHeight = image ? image->size().height : 0;
  // NaN for a missing picture: neither taller nor of any height, so the view's height.
  const double imageRatio = imageHeight / imageWidth;
  bool centre = false;
  // Compares height over width of picture and page. With a 300 x 480 area the limit is 1.6: 100 x
  // 400 gives 4 and becomes 1200 high, starting at the top, while 200 x 100 gives 0.5 and becomes
  // 150 high, centred.
  if (imageRatio > viewHeight / width) {
    frame.size.height = std::floor(imageHeight / (imageWidth / width));
  } else {
    double height = imageRatio * width;
    if (height < 1 || std::isnan(height)) height = viewHeight;
    frame.size.height = std::floor(height);
    centre = true;
  }
  // An excess of up to one point is cut, so that rounding doesn't make a fitting picture scroll.
  if (frame.size.height > viewHeight && frame.size.height - viewHeight <= 1) frame.size.height = viewHeight;
  imageContainerView_->setFrame(frame);
  if (centre) imageContainerView_->setCenter({imageContainerView_->center().x, viewHeight / 2});
  const double containerHeight = imageContainerView_->frame().size.height;
  // The content is at least as high as the page, which leaves a short picture room to sit in the
  // middle.
  scrollView_->setContentSize(CGSizeMake(width, std::max(containerHeight, viewHeight)));
  scrollView_->scrollRectToVisible(bounds(), false);
  imageView_->setFrame(imageContainerView_->bounds());
  // Must come after setContentSize above, because the crop room is added to the size found there.
  refreshScrollViewContentSize();
}

void VNQMPhotoPreviewView::refreshScrollViewContentSize() {
  if (!allowCrop_) return;
  const double viewHeight = bounds().size.height;
  const double containerHeight = imageContainerView_->frame().size.height;
  // Both gains may be negative. For a crop frame at (10, 90) of 300 x 300 and a scroll view 300
  // wide, the width gain is 300 - 310 = -10. A container 1200 high counts as the page's 480,
  // giving a height gain of (480 - 300) / 2 = 90.
  const double widthGain = scrollView_->bounds().size.width - CGRectGetMaxX(cropRect_);
  const double heightGain = (std::min(containerHeight, viewHeight) - cropRect_.size.height) / 2;
  const CGSize content = scrollView_->contentSize();
  scrollView_->setContentSize(
      CGSizeMake(content.width + widthGain, std::max(content.height, viewHeight) + heightGain));
  if (widthGain > 0 || heightGain > 0) scrollView_->setContentInset(UIEdgeInsetsMake(heightGain, cropRect_.origin.x, 0, 0));
  else scrollView_->setContentInset(UIEdgeInsetsZero);
}

// On an axis where the content is smaller than the scroll view, the two halves add up to the
// middle of the scroll view: 150 in 480 gives 75 + 165 = 240. Otherwise the container is centred
// in the content.
void VNQMPhotoPreviewView::refreshImageContainerViewCenter() {
  const CGSize bounds = scrollView_->bounds().size, content = scrollView_->contentSize();
  const double offsetX = bounds.width > content.width ? (bounds.width - content.width) / 2 : 0;
  const double offsetY = bounds.height > content.height ? (bounds.height - content.height) / 2 : 0;
  imageContainerView_->setCenter({content.width / 2 + offsetX, content.height / 2 + offsetY});
}

void VNQMPhotoPreviewView::singleTap(UITapGestureRecognizer&) {
  // Keeps the view alive while the block runs, as the block may let go of the page.
  auto self = selfAs<VNQMPhotoPreviewView>();
  if (singleTapGestureBlock) singleTapGestureBlock();
}

void VNQMPhotoPreviewView::doubleTap(UITapGestureRecognizer& tap) {
  if (scrollView_->zoomScale() > 1.0) {
    scrollView_->setContentInset(UIEdgeInsetsZero);
    scrollView_->setZoomScale(1.0, true);
    return;
  }
  const CGPoint point = tap.locationInView(imageView_.get());
  const double scale = scrollView_->maximumZoomScale();
  // The rectangle is the page divided by the limit, 128 x 192 for 320 x 480 at 2.5, around the
  // tapped point. The scroll view picks the scale at which all of it fits, so a narrower scroll
  // view ends a little below the limit.
  const double w = bounds().size.width / scale, h = bounds().size.height / scale;
  scrollView_->zoomToRect(CGRectMake(point.x - w / 2, point.y - h / 2, w, h), true);
}

std::optional<std::shared_ptr<UIView>> VNQMPhotoPreviewView::viewForZoomingInScrollView(UIScrollView&) {
  return imageContainerView_;
}

// The crop insets would shift the picture during a pinch. scrollViewDidEndZooming brings them back
// through refreshScrollViewContentSize.
std::optional<Done> VNQMPhotoPreviewView::scrollViewWillBeginZooming(UIScrollView& scrollView, UIView*) {
  scrollView.setContentInset(UIEdgeInsetsZero);
  return Done{};
}

std::optional<Done> VNQMPhotoPreviewView::scrollViewDidZoom(UIScrollView&) {
  refreshImageContainerViewCenter();
  return Done{};
}

std::optional<Done> VNQMPhotoPreviewView::scrollViewDidEndZooming(UIScrollView&, UIView*, double) {
  refreshScrollViewContentSize();
  return Done{};
}

std::optional<bool> VNQMPhotoPreviewView::gestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer& other) {
  // True only for a recognizer on a view that encloses this one. The page itself is excluded
  // explicitly because isDescendantOfView also holds for the view itself, and a recognizer without
  // a view gives false.
  auto view = other.view();
  return view && view.get() != this && isDescendantOfView(view.get());
}
