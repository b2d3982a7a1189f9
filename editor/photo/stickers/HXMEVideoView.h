#pragma once
// The view a video sticker shows: a player-layer view that plays its asset as soon as the
// item is ready and goes back to the start when it reaches the end. Main thread only; owns
// its player, which stops with the view.
#include <memory>

#include "platform/media/CMTime.h"
#include "platform/ui/UIView.h"

class AVAsset;
class AVPlayer;
class AVPlayerItem;
class AVPlayerLayer;

class HXMEVideoView : public UIView {
 public:
  HXMEVideoView() : HXMEVideoView(CGRectZero) {}
  explicit HXMEVideoView(const CGRect& frame);
  ~HXMEVideoView() override;

  const std::shared_ptr<AVAsset>& asset() const { return asset_; }
  // Another asset: stop observing the old item, then play the new one.
  void setAsset(std::shared_ptr<AVAsset> asset);
  const std::shared_ptr<AVPlayer>& player() const { return player_; }
  std::shared_ptr<AVPlayerLayer> playerLayer() const;
  bool isPlaying() const;
  CMTime itemDuration() const;
  CMTime playableDuration() const;

  void playerItemDidReachEnd();

 private:
  void commonInit();
  void setupAVPlay();
  void unsetupAVPlay();
  // A change of the item's status under this view's marker; other markers are ignored.
  void observeValue(const char* context);

  std::shared_ptr<AVPlayerItem> oldItem_;
  std::shared_ptr<AVAsset> asset_;
  std::shared_ptr<AVPlayer> player_;
};
