#pragma once
// A video page of the preview pager: the asset's player drawn by a player layer at the cell's
// bounds, and a play button over it. It pauses and shows the play image again when the pager
// scrolls, when the app resigns active and when the video ends; play at the end starts over.
// Main thread only; made by `initWithFrame`. It holds one player at a time.
#include <memory>

#include "plugins/media/picker/VNQMAssetPreviewCell.h"

class AVPlayer;
class AVPlayerItem;
class AVPlayerLayer;
class UIButton;
class UIImage;

class VNQMVideoPreviewCell : public VNQMAssetPreviewCell {
 public:
  using VNQMAssetPreviewCell::VNQMAssetPreviewCell;
  ~VNQMVideoPreviewCell() override;

  const std::shared_ptr<AVPlayer>& player() const { return player_; }
  const std::shared_ptr<AVPlayerLayer>& playerLayer() const { return playerLayer_; }
  const std::shared_ptr<UIButton>& playButton() const { return playButton_; }
  const std::shared_ptr<UIImage>& cover() const { return cover_; }
  void setModel(std::shared_ptr<VNQMAssetModel> model) override;

  void configSubviews() override;
  void configMoviePlayer();
  void configPlayButton();
  void playButtonClick();
  // Only while playing: pause, show the play image, tell the page (its bars come back).
  void pausePlayerAndShowNaviBar();
  void photoPreviewCollectionViewDidScroll() override { pausePlayerAndShowNaviBar(); }

 protected:
  void layoutSubviews() override;

 private:
  void showPlayer(std::shared_ptr<AVPlayerItem> item);
  // The player has already paused itself at the end: only the rest of the pause is left.
  void playerItemDidPlayToEnd();
  void showPlayImage();

  std::shared_ptr<AVPlayer> player_;
  std::shared_ptr<AVPlayerLayer> playerLayer_;
  std::shared_ptr<UIButton> playButton_;
  std::shared_ptr<UIImage> cover_;
};
