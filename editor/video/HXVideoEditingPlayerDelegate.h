#pragma once
// What the video editing view tells its controller about playback; every operation is
// optional (the default answers "not handled"). Main thread.
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/runtime/Done.h"

class HXVideoEditingView;

class HXVideoEditingPlayerDelegate {
 public:
  virtual ~HXVideoEditingPlayerDelegate() = default;
  virtual std::optional<Done> hx_videoEditingViewFailedToPrepare(HXVideoEditingView&, const NSError&) {
    return std::nullopt;
  }
  virtual std::optional<Done> hx_videoEditingViewPlay(HXVideoEditingView&) { return std::nullopt; }
  virtual std::optional<Done> hx_videoEditingViewPause(HXVideoEditingView&) { return std::nullopt; }
  virtual std::optional<Done> hx_videoEditingViewPlayToEndTime(HXVideoEditingView&) { return std::nullopt; }
};
