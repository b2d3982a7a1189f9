#pragma once
// Private to platform/media: the picture of one video track on screen at a moving time,
// read forward from a start (the picture shown at the start first). One thread at a time.
#include <memory>
#include <optional>

#include "platform/media/TrackVideoFrames.h"

class TrackFrameCursor {
 public:
  // `size` and `reuseBuffers` as TrackVideoFrames takes them.
  TrackFrameCursor(AVAssetTrack track, const CMTimeRange& window, uint32_t pixelFormat, CVPixelBufferSize size = {},
                   bool reuseBuffers = false);

  // Moves on to the latest picture at or before `time`; the error when decoding fails.
  std::optional<NSError> advanceTo(const CMTime& time);
  // The picture on screen after the last advance; none before the first picture.
  const std::optional<TrackVideoFrames::Frame>& current() const { return current_; }
  const AVAssetTrack& track() const { return track_; }

 private:
  const AVAssetTrack track_;
  TrackVideoFrames frames_;
  std::optional<TrackVideoFrames::Frame> current_, upcoming_;
  bool ended_ = false;
};
