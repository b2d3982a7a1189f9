/*
 * Makes a still picture of a ready player's current file item on demand and draws it. Drawing asks
 * for the frame, which reuses one image generator while the URL stays the same and one picture
 * while the player's time does, so repeated draws at an unmoved time decode nothing again.
 */
#include "platform/media/AVPlayerLayer.h"

#include "platform/graphics/CGContext.h"
#include "platform/media/AVAssetImageGenerator.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVURLAsset.h"
#include "platform/ui/UIView.h"

std::shared_ptr<AVPlayerLayer> AVPlayerLayer::playerLayerWithPlayer(std::shared_ptr<AVPlayer> player) {
  auto layer = std::make_shared<AVPlayerLayer>();
  layer->setPlayer(std::move(player));
  return layer;
}

bool AVPlayerLayer::isReadyForDisplay() const {
  return player_ && player_->currentItem() && player_->currentItem()->status() == AVPlayerItemStatus::ReadyToPlay;
}

std::shared_ptr<const CGImage> AVPlayerLayer::currentFrame() {
  if (!isReadyForDisplay()) return nullptr;
  const std::string& url = player_->currentItem()->URL();
  if (url.rfind("file://", 0) != 0) return nullptr;
  if (url != generatorURL_) {
    generatorURL_ = url;
    generator_ = AVAssetImageGenerator::assetImageGeneratorWithAsset(AVURLAsset::URLAssetWithURL(url));
    generator_->setAppliesPreferredTrackTransform(true);
    // Without this reset, a new item standing at the old item's time, say 0, would show the old
    // item's picture.
    frameTime_ = -1;
    frame_ = nullptr;
  }
  const double now = player_->currentTime();
  if (now != frameTime_) {
    frameTime_ = now;
    // A timescale of 600 turns 0.5 s into 300/600. A null result is kept as well, so it is not
    // tried again until the time changes.
    frame_ = generator_->copyCGImageAtTime(CMTimeMakeWithSeconds(now, 600), nullptr, nullptr);
  }
  return frame_;
}

void AVPlayerLayer::drawInContext(CGContext& context, const CGRect& bounds) {
  auto frame = currentFrame();
  if (!frame) return;
  const UIViewContentMode mode = videoGravity_ == AVLayerVideoGravityResizeAspectFill ? UIViewContentMode::ScaleAspectFill
                                 : videoGravity_ == AVLayerVideoGravityResize        ? UIViewContentMode::ScaleToFill
                                                                                     : UIViewContentMode::ScaleAspectFit;
  // Aspect fill can reach past the bounds, so the clip is needed, and the saved state keeps it off
  // whatever is drawn next.
  context.saveGState();
  context.clipToRect(bounds);
  context.drawImage(*frame, UIViewContentModeRect(mode, CGSizeMake(frame->width(), frame->height()), bounds));
  context.restoreGState();
}
