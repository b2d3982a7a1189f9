/*
 * Plays the video of the model the cell was last given. setModel drops the old player and cover
 * and asks for the new picture and item; the item then brings the player, its layer and a fresh
 * play button. That button toggles playback, and its normal image doubles as state, being absent
 * while the video runs. Starting and stopping both call singleTapGestureBlock, without an argument
 * to tell them apart, so a stop is passed on only when the video was running.
 */
#include "plugins/media/picker/VNQMVideoPreviewCell.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/AVPlayerLayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/picker/UIImageVNQMBundle.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImageManager.h"

namespace {
constexpr double kButtonTop = 64, kButtonBottom = 44;  // clear of the preview's bars
constexpr const char* kPreviewPlayImage = "HJVideoPreviewPlay";
constexpr const char* kPreviewPlayHighlightedImage = "HJVideoPreviewPlayHL";
}  // namespace

VNQMVideoPreviewCell::~VNQMVideoPreviewCell() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void VNQMVideoPreviewCell::configSubviews() {
  std::weak_ptr<VNQMVideoPreviewCell> weak = weakAs<VNQMVideoPreviewCell>();
  NSNotificationCenter::defaultCenter().addObserver(this, UIApplicationWillResignActiveNotification,
                                                    [weak](const NSNotification&) {
                                                      if (auto self = weak.lock()) self->pausePlayerAndShowNaviBar();
                                                    });
}

// Giving the same model again also drops the player and requests everything anew.
void VNQMVideoPreviewCell::setModel(std::shared_ptr<VNQMAssetModel> model) {
  VNQMAssetPreviewCell::setModel(std::move(model));
  configMoviePlayer();
}

void VNQMVideoPreviewCell::configMoviePlayer() {
  if (player_) {
    if (playerLayer_) playerLayer_->removeFromSuperlayer();
    player_->pause();
    player_ = nullptr;
    playerLayer_ = nullptr;
  }
  // Only the observer tied to the old item goes. The one for resigning active comes from
  // configSubviews and has to outlast a change of model.
  NSNotificationCenter::defaultCenter().removeObserver(this, AVPlayerItemDidPlayToEndTimeNotification);
  cover_ = nullptr;
  auto model = this->model();
  if (!model) return;
  std::weak_ptr<VNQMVideoPreviewCell> weak = weakAs<VNQMVideoPreviewCell>();
  // Answers for a model the cell no longer shows are dropped.
  VNQMImageManager::manager()->getPhotoWithAsset(
      model->asset, [weak, model](std::shared_ptr<UIImage> photo, const PHImageResultInfo&, bool) {
        auto self = weak.lock();
        // Degraded pictures are accepted here, so a later answer for the same model replaces an
        // earlier one.
        if (self && self->model() == model) self->cover_ = std::move(photo);
      });
  VNQMImageManager::manager()->getVideoWithAsset(
      model->asset, [weak, model](std::shared_ptr<AVPlayerItem> item, const PHImageResultInfo&) {
        DispatchQueue::main()->async([weak, model, item] {
          auto self = weak.lock();
          // Checked inside the queued block because the cell may get another model between the
          // answer and this turn of the main queue. A second item for the same model finds a
          // player and is ignored.
          if (self && self->model() == model && item && !self->player_) self->showPlayer(item);
        });
      });
}

void VNQMVideoPreviewCell::showPlayer(std::shared_ptr<AVPlayerItem> item) {
  player_ = AVPlayer::playerWithPlayerItem(item);
  playerLayer_ = AVPlayerLayer::playerLayerWithPlayer(player_);
  playerLayer_->setBackgroundColor(UIColor::blackColor());
  playerLayer_->setFrame(bounds());
  layer()->addSublayer(playerLayer_);
  configPlayButton();
  std::weak_ptr<VNQMVideoPreviewCell> weak = weakAs<VNQMVideoPreviewCell>();
  NSNotificationCenter::defaultCenter().addObserver(
      this, AVPlayerItemDidPlayToEndTimeNotification,
      [weak](const NSNotification&) {
        if (auto self = weak.lock()) self->playerItemDidPlayToEnd();
      },
      item);
}

void VNQMVideoPreviewCell::configPlayButton() {
  // The previous video's button is still in the cell at this point; without its removal, buttons
  // would pile up as the cell is reused.
  if (playButton_) playButton_->removeFromSuperview();
  playButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  playButton_->setImage(imageNamedFromMyBundle(kPreviewPlayImage), UIControlStateNormal);
  playButton_->setImage(imageNamedFromMyBundle(kPreviewPlayHighlightedImage), UIControlStateHighlighted);
  std::weak_ptr<VNQMVideoPreviewCell> weak = weakAs<VNQMVideoPreviewCell>();
  playButton_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->playButtonClick();
  }, UIControlEventTouchUpInside);
  addSubview(playButton_);
  setNeedsLayout();
}

void VNQMVideoPreviewCell::layoutSubviews() {
  VNQMAssetPreviewCell::layoutSubviews();
  const CGSize size = bounds().size;
  if (playerLayer_) playerLayer_->setFrame(bounds());
  // A cell 667 high gets a button 667 - 64 - 44 = 559 high.
  if (playButton_) playButton_->setFrame(CGRectMake(0, kButtonTop, size.width, size.height - kButtonTop - kButtonBottom));
}

void VNQMVideoPreviewCell::playButtonClick() {
  if (!player_) return;
  // Keeps the cell alive to the end of the call, even if the block run below lets go of it.
  auto self = selfAs<VNQMVideoPreviewCell>();
  if (player_->rate() != 0) return pausePlayerAndShowNaviBar();
  auto item = player_->currentItem();
  if (item && item->duration() > 0 && player_->currentTime() >= item->duration()) player_->seekToTime(0);
  player_->play();
  // Needs no null check: showPlayer makes the button together with the player, and the player was
  // checked above.
  playButton_->setImage(nullptr, UIControlStateNormal);
  UIApplication::sharedApplication()->setStatusBarHidden(true);
  if (singleTapGestureBlock) singleTapGestureBlock();
}

void VNQMVideoPreviewCell::pausePlayerAndShowNaviBar() {
  // Scrolling calls this repeatedly; after the first pause the rate is zero, so the block is not
  // run again.
  if (!player_ || player_->rate() == 0) return;
  player_->pause();
  showPlayImage();
}

void VNQMVideoPreviewCell::playerItemDidPlayToEnd() {
  // At the end the rate is already zero, so pausePlayerAndShowNaviBar would do nothing. A missing
  // normal image shows that the stop still has to be reported; if the image is back, it has been.
  if (playButton_ && !playButton_->imageForState(UIControlStateNormal)) showPlayImage();
}

void VNQMVideoPreviewCell::showPlayImage() {
  auto self = selfAs<VNQMVideoPreviewCell>();
  if (playButton_) playButton_->setImage(imageNamedFromMyBundle(kPreviewPlayImage), UIControlStateNormal);
  if (singleTapGestureBlock) singleTapGestureBlock();
}
