#pragma once
// What the video player tells its delegate, in declaration order; every operation is
// optional (the default body answers "not handled"). Main thread.
#include <memory>
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/runtime/Done.h"

class AVPlayer;
class HXVideoPlayer;
class UIView;

class HXVideoPlayerDelegate {
 public:
  virtual ~HXVideoPlayerDelegate() = default;
  // The player has a non-empty current item to show.
  virtual std::optional<Done> HXVideoPlayerLayerDisplay(HXVideoPlayer&, const std::shared_ptr<AVPlayer>&) {
    return std::nullopt;
  }
  virtual std::optional<Done> HXVideoPlayerReadyToPlay(HXVideoPlayer&, double /*duration*/) { return std::nullopt; }
  virtual std::optional<Done> HXVideoPlayerPlayDidReachEnd(HXVideoPlayer&) { return std::nullopt; }
  // The delegate's slider, if it has one (any view other than a UISlider is ignored).
  virtual std::optional<std::shared_ptr<UIView>> HXVideoPlayerSyncScrub(HXVideoPlayer&) { return std::nullopt; }
  // The position in seconds, for a delegate without a slider.
  virtual std::optional<Done> HXVideoPlayerSyncScrub(HXVideoPlayer&, double /*duration*/) { return std::nullopt; }
  // The width in points of the delegate's progress display.
  virtual std::optional<double> HXVideoPlayerSyncScrubProgressWidth(HXVideoPlayer&) { return std::nullopt; }
  virtual std::optional<Done> HXVideoPlayerFailedToPrepare(HXVideoPlayer&, const NSError&) { return std::nullopt; }
};
