/*
 * Plays one asset through a player layer that serves as the view's own backing layer. setAsset
 * drops the observers of the old item, then setupAVPlay builds a new item, observes it and hands
 * it to the player. A status change of the item leads to observeValue, which attaches the player
 * to the layer and starts it. The player is created once and reused; oldItem_ is the item whose
 * observers are registered.
 */
#include "editor/photo/stickers/HXMEVideoView.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/AVPlayerLayer.h"
#include "platform/media/AVURLAsset.h"

namespace {
// The status observation this view makes (the platform's context marker); one per view.
constexpr const char* kVideoStatusChanged = "VideoStatusChanged";
}  // namespace

HXMEVideoView::HXMEVideoView(const CGRect& frame) : UIView(std::make_shared<AVPlayerLayer>()) {
  setFrame(frame);
  commonInit();
}

HXMEVideoView::~HXMEVideoView() {
  if (player_) player_->pause();
  unsetupAVPlay();
}

void HXMEVideoView::commonInit() {
  setBackgroundColor(UIColor::clearColor());
  playerLayer()->setVideoGravity(AVLayerVideoGravityResizeAspect);
}

std::shared_ptr<AVPlayerLayer> HXMEVideoView::playerLayer() const { return std::static_pointer_cast<AVPlayerLayer>(layer()); }

void HXMEVideoView::setAsset(std::shared_ptr<AVAsset> asset) {
  if (asset == asset_) return;
  unsetupAVPlay();
  asset_ = std::move(asset);
  setupAVPlay();
}

void HXMEVideoView::setupAVPlay() {
  // After setAsset this finds oldItem_ null and returns at once; on any other path it keeps the
  // observers from being registered twice.
  unsetupAVPlay();
  // Player items play files: an asset of a file plays, any other asset shows nothing.
  auto urlAsset = std::dynamic_pointer_cast<AVURLAsset>(asset_);
  auto item = urlAsset ? AVPlayerItem::playerItemWithURL("file://" + urlAsset->path()) : nullptr;
  if (!item) return;
  oldItem_ = item;
  std::weak_ptr<HXMEVideoView> weak = weakAs<HXMEVideoView>();
  // Observed before the player gets the item, so a status change during the handover is not
  // missed. The weak capture keeps the callback from holding the view alive.
  item->addObserver(this, "status", [weak](const std::string&) {
    if (auto self = weak.lock()) self->observeValue(kVideoStatusChanged);
  });
  if (player_) {
    player_->pause();
    player_->replaceCurrentItemWithPlayerItem(item);
  } else {
    player_ = AVPlayer::player();
    player_->replaceCurrentItemWithPlayerItem(item);
  }
  NSNotificationCenter::defaultCenter().addObserver(
      this, AVPlayerItemDidPlayToEndTimeNotification,
      [weak](const NSNotification&) {
        if (auto self = weak.lock()) self->playerItemDidReachEnd();
      },
      item);
}

// oldItem_ is released last because the status observer must come off that same object; null means
// nothing is registered.
void HXMEVideoView::unsetupAVPlay() {
  if (!oldItem_) return;
  oldItem_->removeObserver(this, "status");
  NSNotificationCenter::defaultCenter().removeObserver(this, AVPlayerItemDidPlayToEndTimeNotification);
  oldItem_.reset();
}

void HXMEVideoView::observeValue(const char* context) {
  // Markers are compared by address, not by text, so callers must pass kVideoStatusChanged itself.
  if (context != kVideoStatusChanged || !player_) return;
  switch (player_->status()) {
    case AVPlayerStatus::ReadyToPlay:
      playerLayer()->setPlayer(player_);
      player_->play();
      break;
    case AVPlayerStatus::Failed: {
      auto item = player_->currentItem();
      SystemLog::write("AVPlayerStatusFailed:" + (item && item->error() ? item->error()->localizedDescription() : std::string()));
      break;
    }
    default: SystemLog::write("AVPlayerStatusUnknown");
  }
}

void HXMEVideoView::playerItemDidReachEnd() {
  if (player_) player_->seekToTime(0);
}

bool HXMEVideoView::isPlaying() const { return player_ && player_->rate() > 0; }

CMTime HXMEVideoView::itemDuration() const {
  auto item = player_ ? player_->currentItem() : nullptr;
  // With a timescale of 600, 2.5 seconds become 1500/600.
  return item ? CMTimeMakeWithSeconds(item->duration(), 600) : kCMTimeZero;
}

CMTime HXMEVideoView::playableDuration() const {
  auto item = player_ ? player_->currentItem() : nullptr;
  if (!item || item->status() == AVPlayerItemStatus::Failed) return kCMTimeZero;
  CMTime total = kCMTimeZero;
  // Adds lengths and ignores gaps: loaded ranges of 0 to 2 s and 5 to 6 s give 3 s.
  for (const auto& range : item->loadedTimeRanges()) total = CMTimeAdd(total, range.duration);
  return total;
}
