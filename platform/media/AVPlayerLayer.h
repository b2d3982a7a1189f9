#pragma once
// The layer that shows a player's picture: the frame of its current item at the player's
// current time, placed by the video gravity, drawn when the layer is rendered. Only file
// items have pictures. Main thread only; it holds its player strongly.
#include <memory>
#include <string>

#include "platform/media/AVAnimation.h"
#include "platform/ui/CALayer.h"

class AVAssetImageGenerator;
class AVPlayer;
class CGImage;

class AVPlayerLayer : public CALayer {
 public:
  static std::shared_ptr<AVPlayerLayer> playerLayerWithPlayer(std::shared_ptr<AVPlayer> player);

  const std::shared_ptr<AVPlayer>& player() const { return player_; }
  void setPlayer(std::shared_ptr<AVPlayer> player) { player_ = std::move(player); }
  const std::string& videoGravity() const { return videoGravity_; }
  void setVideoGravity(std::string gravity) { videoGravity_ = std::move(gravity); }
  // The current item is ready to play.
  bool isReadyForDisplay() const;

  // The picture at the current time; null without one.
  std::shared_ptr<const CGImage> currentFrame();
  void drawInContext(CGContext& context, const CGRect& bounds) override;

 private:
  std::shared_ptr<AVPlayer> player_;
  std::string videoGravity_ = AVLayerVideoGravityResizeAspect;
  // The item the generator reads and the last picture made, by time.
  std::string generatorURL_;
  std::shared_ptr<AVAssetImageGenerator> generator_;
  double frameTime_ = -1;
  std::shared_ptr<const CGImage> frame_;
};
