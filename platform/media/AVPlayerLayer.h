#pragma once
// A layer that shows what its player plays, scaled by its video gravity (the picture itself
// is not rendered headless: the layer keeps the player and the gravity the view set). Main
// thread only; the layer holds its player strongly, as the platform's does.
#include <memory>
#include <string>

#include "platform/ui/CALayer.h"

class AVPlayer;

inline constexpr const char* AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline constexpr const char* AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
inline constexpr const char* AVLayerVideoGravityResize = "AVLayerVideoGravityResize";

class AVPlayerLayer : public CALayer {
 public:
  std::shared_ptr<AVPlayer> player() const { return player_; }
  void setPlayer(std::shared_ptr<AVPlayer> player) { player_ = std::move(player); }
  const std::string& videoGravity() const { return videoGravity_; }
  void setVideoGravity(std::string gravity) { videoGravity_ = std::move(gravity); }

 private:
  std::shared_ptr<AVPlayer> player_;
  std::string videoGravity_ = AVLayerVideoGravityResizeAspect;
};
