/*
 * Shows one asset model in a reusable grid cell. setModel takes the picture from the model or
 * requests a thumbnail, then sets the selection control and the badges, and starts or cancels the
 * full-picture download. Thumbnail and full picture have separate request ids, and their answers
 * hold the cell weakly because it may be gone or reused by then. A tap goes to didSelectPhotoBlock
 * first, and the cell then follows the button state the block leaves behind. Each layout pass sets
 * the frames, applies type and showSelectBtn again, and restores the stacking order.
 */
#include "plugins/media/picker/VNQMAssetCell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/device/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AVAsset.h"
#include "platform/media/PHAsset.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "plugins/media/picker/UIImageVNQMBundle.h"
#include "plugins/media/picker/UIViewVNLayout.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerConfig.h"
#include "plugins/media/picker/VNQMProgressView.h"

namespace {
// The least progress the bar is given, so that a download that has just begun can be seen: 0 and
// 0.01 both become 0.02.
constexpr double kMinimumCellProgress = 0.02;

// A part made on first use, kept by the view it is added to.
template <class View, class Make>
std::shared_ptr<View> part(std::weak_ptr<View>& slot, UIView& parent, Make make) {
  // The slot is weak and the parent view is the owner. A part that has been released is therefore
  // made anew at the next call instead of leaving a dangling pointer.
  if (auto existing = slot.lock()) return existing;
  auto made = make();
  parent.addSubview(made);
  slot = made;
  return made;
}
}  // namespace

// ---- parts ----

std::shared_ptr<UIImageView> VNQMAssetCell::imageView() {
  // Has to be read before part() fills the slot, since afterwards a new view and an old one look
  // the same.
  const bool fresh = imageView_.expired();
  auto view = part(imageView_, *contentView(), [] {
    auto v = std::make_shared<UIImageView>();
    v->setContentMode(UIViewContentMode::ScaleAspectFill);
    v->setClipsToBounds(true);
    return v;
  });
  // A view added last lies on top, so an image view made after the mark and the number would cover
  // them; both are raised again. Their slots are read directly because the accessors would create
  // the parts.
  if (fresh && Device::current().systemMajorVersion() >= 14) {
    view->setFrame(bounds());
    if (auto select = selectImageView_.lock()) contentView()->bringSubviewToFront(select);
    if (auto index = indexLabel_.lock()) contentView()->bringSubviewToFront(index);
  }
  return view;
}

std::shared_ptr<UIImageView> VNQMAssetCell::selectImageView() {
  return part(selectImageView_, *contentView(), [] {
    auto v = std::make_shared<UIImageView>();
    v->setContentMode(UIViewContentMode::Center);
    v->setClipsToBounds(true);
    return v;
  });
}

std::shared_ptr<UILabel> VNQMAssetCell::indexLabel() {
  return part(indexLabel_, *contentView(), [] {
    auto label = std::make_shared<UILabel>();
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(NSTextAlignmentCenter);
    return label;
  });
}

std::shared_ptr<UIView> VNQMAssetCell::bottomView() {
  return part(bottomView_, *contentView(), [] {
    auto v = std::make_shared<UIView>();
    v->setBackgroundColor(UIColor::colorWithWhite(0, 0.8));
    return v;
  });
}

std::shared_ptr<UILabel> VNQMAssetCell::timeLength() {
  // The label sits inside bottomView, as the video icon does, so hiding that strip hides both.
  return part(timeLength_, *bottomView(), [] {
    auto label = std::make_shared<UILabel>();
    label->setFont(UIFont::boldSystemFontOfSize(11));
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(NSTextAlignmentRight);
    return label;
  });
}

std::shared_ptr<UIImageView> VNQMAssetCell::videoImgView() {
  return part(videoImgView_, *bottomView(), [] { return UIImageView::initWithImage(imageNamedFromMyBundle("VideoSendIcon")); });
}

std::shared_ptr<UIButton> VNQMAssetCell::selectPhotoButton() {
  // The target is added just once, when the button is made; adding it at each call could make one
  // tap count several times.
  const bool fresh = selectPhotoButton_.expired();
  auto button = part(selectPhotoButton_, *contentView(), [] { return UIButton::buttonWithType(UIButtonType::Custom); });
  if (fresh) {
    // The cell's view tree holds the button and the button holds this closure, so a strong pointer
    // to the cell would keep all of them alive for good.
    std::weak_ptr<VNQMAssetCell> weak = weakAs<VNQMAssetCell>();
    button->addTarget(nullptr, [weak](UIControl&) {
      if (auto self = weak.lock()) self->selectPhotoButtonClick();
    }, UIControlEventTouchUpInside);
  }
  return button;
}

std::shared_ptr<UIButton> VNQMAssetCell::cannotSelectLayerButton() {
  return part(cannotSelectLayerButton_, *contentView(), [] { return UIButton::buttonWithType(UIButtonType::Custom); });
}

std::shared_ptr<VNQMProgressView> VNQMAssetCell::progressView() {
  if (!progressView_) {
    progressView_ = std::make_shared<VNQMProgressView>();
    progressView_->setHidden(true);
    // Added to the cell itself and not to contentView, so the restacking in layoutSubviews does
    // not move it.
    addSubview(progressView_);
  }
  return progressView_;
}

// ---- the model ----

void VNQMAssetCell::setModel(std::shared_ptr<VNQMAssetModel> model) {
  model_ = std::move(model);
  // With a null model the method ends here: the parts and the running requests are left alone and
  // the block is not called.
  if (!model_) return;
  auto manager = VNQMImageManager::manager();
  // Set before the request goes out, because its answer is checked against this identifier.
  representedAssetIdentifier_ = manager->getAssetIdentifier(model_->asset);
  // An edited picture wins over everything else; the cached one counts only when useCachedImage is
  // on; otherwise a new request is made.
  if (model_->editedImage) {
    imageView()->setImage(model_->editedImage);
  } else if (useCachedImage && model_->cachedImage) {
    imageView()->setImage(model_->cachedImage);
  } else {
    model_->cachedImage = nullptr;
    std::weak_ptr<VNQMAssetCell> weak = weakAs<VNQMAssetCell>();
    // Keeps the model that asked, so the picture is cached on that one even if the cell holds
    // another model object for the same asset by then.
    auto shown = model_;
    // An answer for a model the cell no longer shows ends its own request, not the one the
    // cell waits for now: that one would otherwise never bring its full picture.
    auto ownRequest = std::make_shared<PHImageRequestID>(0);
    const PHImageRequestID id = manager->getPhotoWithAsset(
        model_->asset, bounds().size.width,
        [weak, shown, ownRequest](std::shared_ptr<UIImage> image, const PHImageResultInfo&, bool degraded) {
          auto self = weak.lock();
          if (!self) return;
          auto manager = VNQMImageManager::manager();
          // If the cell went from asset A to asset B before A's answer came, the identifier is B's
          // by now, and A's picture is neither shown nor cached.
          if (self->representedAssetIdentifier_ != manager->getAssetIdentifier(shown->asset)) {
            // The id is still 0 if an answer comes while getPhotoWithAsset is running, and then
            // there is nothing to cancel by.
            if (*ownRequest != 0) PHImageManager::defaultManager().cancelImageRequest(*ownRequest);
            return;
          }
          self->imageView()->setImage(image);
          shown->cachedImage = image;
          // A degraded picture is a preview with a better one to follow, so the request id is kept
          // until the final answer.
          if (!degraded) {
            self->hideProgressView();
            self->imageRequestID_ = 0;
          }
        },
        nullptr, false);
    *ownRequest = id;
    // The older thumbnail request is dropped once its successor has an id. Equal ids mean the same
    // request, which must not cancel itself.
    if (id != 0 && imageRequestID_ != 0 && id != imageRequestID_) PHImageManager::defaultManager().cancelImageRequest(imageRequestID_);
    imageRequestID_ = id;
  }
  auto button = selectPhotoButton();
  // A reused cell still has the last asset's state, so the button, the mark and the number are all
  // set from the model.
  button->setSelected(model_->isSelected);
  selectImageView()->setImage(button->isSelected() ? photoSelImage : photoDefImage);
  indexLabel()->setHidden(!button->isSelected());
  setType(model_->type);
  if (!manager->isPhotoSelectableWithAsset(model_->asset) && !selectImageView()->isHidden()) {
    button->setHidden(true);
    selectImageView()->setHidden(true);
  }
  // A selected asset starts its full picture as soon as it is shown, not only at the tap; for any
  // other, the download left from the cell's last use is ended.
  if (model_->isSelected) requestBigImage();
  else cancelBigImageRequest();
  if (model_->needOscillatoryAnimation) {
    showOscillatoryAnimationWithLayer(selectImageView()->layer(), 0);
    // Cleared after one showing, so the animation does not play again when the same model comes
    // back into a cell.
    model_->needOscillatoryAnimation = false;
  }
  setNeedsLayout();
  callBlock(assetCellDidSetModelBlock);
}

void VNQMAssetCell::setIndex(int64_t index) {
  index_ = index;
  indexLabel()->setText(std::to_string(index));
  contentView()->bringSubviewToFront(indexLabel());
}

void VNQMAssetCell::setShowSelectBtn(bool show) {
  // Only a part that is visible now is changed, so true never brings back a hidden one. That is
  // left to setType, which layoutSubviews therefore calls first.
  showSelectBtn_ = show;
  if (auto button = selectPhotoButton(); !button->isHidden()) button->setHidden(!show);
  if (auto mark = selectImageView(); !mark->isHidden()) mark->setHidden(!show);
}

void VNQMAssetCell::setType(uint64_t type) {
  // Kept because layoutSubviews sets all frames afresh and then applies the type again.
  type_ = type;
  auto showControl = [this](bool shown) {
    selectImageView()->setHidden(!shown);
    selectPhotoButton()->setHidden(!shown);
  };
  switch (type) {
    case VNQMAssetModelMediaTypePhoto:
    case VNQMAssetModelMediaTypeLivePhoto:
      showControl(true);
      bottomView()->setHidden(true);
      break;
    case VNQMAssetModelMediaTypePhotoGif:
      bottomView()->setHidden(!allowPickingGif);
      if (allowPickingGif) {
        timeLength()->setText("GIF");
        videoImgView()->setHidden(true);
        // With the icon hidden, "GIF" moves from beside it to 5 points from the left edge. This
        // has to follow the label's frame in layoutSubviews, which would put it back at 25.
        setVnqm_left(*timeLength(), 5);
        timeLength()->setTextAlignment(NSTextAlignmentLeft);
      }
      break;
    case VNQMAssetModelMediaTypeVideo:
      showControl(true);
      bottomView()->setHidden(false);
      videoImgView()->setHidden(false);
      // There may be no model yet, since a layout pass can come before setModel; the text is then
      // empty.
      timeLength()->setText(model_ ? model_->timeLength : std::string());
      setVnqm_left(*timeLength(), vnqm_right(*videoImgView()));
      timeLength()->setTextAlignment(NSTextAlignmentRight);
      if (model_ && model_->isSlowMotionVideo) showSlowMotionLength();
      break;
    case VNQMAssetModelMediaTypeAudio:
      showControl(allowPickingMultipleVideo);
      break;
    default: break;
  }
}

void VNQMAssetCell::showSlowMotionLength() {
  std::weak_ptr<VNQMAssetCell> weak = weakAs<VNQMAssetCell>();
  auto shown = model_;
  PHVideoRequestOptions options;
  // Lets the video be fetched over the network when it is not on the device.
  options.networkAccessAllowed = true;
  PHImageManager::defaultManager().requestAVAssetForVideo(
      shown->asset, options, [weak, shown](std::shared_ptr<AVAsset> media, const PHImageResultInfo&) {
        // A missing video is turned into NAN, so the one test below covers it together with a
        // duration that has no finite value.
        const double seconds = media ? CMTimeGetSeconds(media->duration()) : NAN;
        if (!std::isfinite(seconds)) return;  // the earlier text stays
        // Rounded up to whole seconds: 2.1 becomes 3 and reads "0:03".
        shown->timeLength = getNewTimeFromDurationSecond(int64_t(std::ceil(seconds)));
        // The label may be touched on the main thread only. By then the cell can show another
        // model, so the pointers are compared; the new text stays on the model either way.
        DispatchQueue::main()->async([weak, shown] {
          auto self = weak.lock();
          if (self && self->model_ == shown) self->timeLength()->setText(shown->timeLength);
        });
      });
}

std::string VNQMAssetCell::getNewTimeFromDurationSecond(int64_t seconds) {
  // Seconds are padded to two digits and minutes run on past 59: 9 gives "0:09", 65 gives "1:05",
  // 75 gives "1:15" and 3600 gives "60:00".
  char text[32];
  if (seconds <= 9) std::snprintf(text, sizeof text, "0:0%lld", static_cast<long long>(seconds));
  else if (seconds <= 59) std::snprintf(text, sizeof text, "0:%lld", static_cast<long long>(seconds));
  else
    std::snprintf(text, sizeof text, seconds % 60 > 9 ? "%lld:%lld" : "%lld:0%lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return text;
}

// ---- selection and the full picture ----

void VNQMAssetCell::selectPhotoButtonClick() {
  auto self = selfAs<VNQMAssetCell>();  // the grid may reload us
  auto button = selectPhotoButton();
  // The block gets the state from before the tap and may change the button's selection, so
  // everything below reads the button again instead of keeping the old value.
  if (didSelectPhotoBlock) didSelectPhotoBlock(button->isSelected());
  selectImageView()->setImage(button->isSelected() ? photoSelImage : photoDefImage);
  if (button->isSelected()) {
    const auto& config = VNQMImagePickerConfig::sharedInstance();
    // With either setting on, the tap itself plays no animation; setModel can still play one
    // through needOscillatoryAnimation.
    if (!config.showSelectedIndex() && !config.showPhotoCannotSelectLayer())
      showOscillatoryAnimationWithLayer(selectImageView()->layer(), 0);
    requestBigImage();
  } else {
    cancelBigImageRequest();
  }
}

void VNQMAssetCell::requestBigImage() {
  // A cell has one full-picture download at a time, so the previous one is ended even if there is
  // no model to start another for.
  if (bigImageRequestID_ != 0) PHImageManager::defaultManager().cancelImageRequest(bigImageRequestID_);
  if (!model_) return;
  std::weak_ptr<VNQMAssetCell> weak = weakAs<VNQMAssetCell>();
  auto shown = model_;
  bigImageRequestID_ = VNQMImageManager::manager()->requestImageDataForAsset(
      model_->asset,
      [weak](std::optional<std::vector<uint8_t>>, std::string, int64_t, const PHImageResultInfo&) {
        // The bytes are not used here; their arrival just ends the progress display.
        if (auto self = weak.lock()) self->hideProgressView();
      },
      [weak, shown](double progress, const std::optional<NSError>&, bool* stop, const PHImageResultInfo&) {
        auto self = weak.lock();
        if (!self) return;
        // The model, not the button, says whether the picture is still wanted. If it was
        // deselected in the meantime, the stop flag ends the download and the cell clears its
        // display.
        if (!shown->isSelected) {
          *stop = true;
          UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
          self->cancelBigImageRequest();
          return;
        }
        self->progressView()->setHidden(false);
        self->progressView()->setProgress(std::max(progress, kMinimumCellProgress));
        // The picture is dimmed while the bar shows; hideProgressView brings it back to full
        // opacity.
        self->imageView()->setAlpha(0.4);
        if (progress >= 1) self->hideProgressView();
      });
}

void VNQMAssetCell::cancelBigImageRequest() {
  if (bigImageRequestID_ != 0) PHImageManager::defaultManager().cancelImageRequest(bigImageRequestID_);
  hideProgressView();
}

void VNQMAssetCell::hideProgressView() {
  // The picture is dimmed only once the progress view exists, so without one there is no opacity
  // to restore and no reason to create the view.
  if (!progressView_) return;
  progressView_->setHidden(true);
  imageView()->setAlpha(1);
}

// ---- layout ----

void VNQMAssetCell::callBlock(const Block& block) {
  // An unset block returns before the accessors run; a set one causes any part still missing to be
  // made, so that it can be passed by reference.
  if (block) block(*this, *imageView(), *selectImageView(), *indexLabel(), *bottomView(), *timeLength(), *videoImgView());
}

void VNQMAssetCell::layoutSubviews() {
  UICollectionViewCell::layoutSubviews();
  const CGSize size = bounds().size;
  cannotSelectLayerButton()->setFrame(bounds());
  // With preview on, only the 44 by 44 corner selects, at x 46 in a cell 90 wide, and the rest is
  // left for opening the picture.
  selectPhotoButton()->setFrame(allowPreview ? CGRectMake(size.width - 44, 0, 44, 44) : bounds());
  auto mark = selectImageView();
  mark->setFrame(CGRectMake(size.width - 27, 3, 24, 24));
  // A mark up to 27 wide is drawn at its own size; a larger one is scaled down into the 24 by 24
  // frame.
  const bool small = !mark->image() || mark->image()->size().width <= 27;
  mark->setContentMode(small ? UIViewContentMode::Center : UIViewContentMode::ScaleAspectFit);
  indexLabel()->setFrame(mark->frame());
  imageView()->setFrame(bounds());
  progressView()->setFrame(CGRectMake((size.width - 20) / 2, (size.width - 20) / 2, 20, 20));
  bottomView()->setFrame(CGRectMake(0, size.height - 17, size.width, 17));
  videoImgView()->setFrame(CGRectMake(8, 0, 17, 17));
  // The icon ends at 8 + 17 = 25, so in a cell 90 wide the label gets 90 - 25 - 5 = 60.
  const double iconRight = vnqm_right(*videoImgView());
  timeLength()->setFrame(CGRectMake(iconRight, 0, size.width - iconRight - 5, 17));
  setType(type_);
  setShowSelectBtn(showSelectBtn_);
  // Each view raised goes above the one before, so the number ends on top, then the mark. The
  // select button lies above cannotSelectLayerButton, which spans the whole cell.
  for (const std::shared_ptr<UIView>& front :
       {std::shared_ptr<UIView>(bottomView()), std::shared_ptr<UIView>(cannotSelectLayerButton()),
        std::shared_ptr<UIView>(selectPhotoButton()), std::shared_ptr<UIView>(selectImageView()),
        std::shared_ptr<UIView>(indexLabel())})
    contentView()->bringSubviewToFront(front);
  callBlock(assetCellDidLayoutSubviewsBlock);
}
