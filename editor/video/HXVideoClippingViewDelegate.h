#pragma once
// What the video clipping view tells the editing view about its player; every operation is
// optional (the default answers "not handled"). Main thread.
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/runtime/Done.h"

class HXVideoClippingView;

class HXVideoClippingViewDelegate {
 public:
  virtual ~HXVideoClippingViewDelegate() = default;
  virtual std::optional<Done> hx_videoClippingViewReadyToPlay(HXVideoClippingView&) { return std::nullopt; }
  virtual std::optional<Done> hx_videoClippingViewFailedToPrepare(HXVideoClippingView&, const NSError&) {
    return std::nullopt;
  }
  // hx_videoClippingView:duration:, the playing position in seconds.
  virtual std::optional<Done> hx_videoClippingView(HXVideoClippingView&, double /*duration*/) { return std::nullopt; }
  // The width in points of the delegate's progress display.
  virtual std::optional<double> hx_videoClippingViewProgressWidth(HXVideoClippingView&) { return std::nullopt; }
  virtual std::optional<Done> hx_videoClippingViewPlay(HXVideoClippingView&) { return std::nullopt; }
  virtual std::optional<Done> hx_videoClippingViewPause(HXVideoClippingView&) { return std::nullopt; }
  virtual std::optional<Done> hx_videoClippingViewPlayToEndTime(HXVideoClippingView&) { return std::nullopt; }
};
