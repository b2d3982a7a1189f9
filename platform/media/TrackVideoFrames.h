#pragma once
// Private to platform/media: the decoded pictures of one video track over a window of its
// time, in time order, each at the time it shows in the track (segments' scaling applied).
// A segment's first picture is the one on screen at its start. One thread at a time.
// With `reuseBuffers` the pictures are decoded into buffers of a pool of the track's own,
// each used again once every holder has let it go (an export hands each on and drops it, a
// player's screen wraps it and drops it); a buffer still held is never written again.
// Without, every picture is a new buffer.
#include <deque>
#include <memory>
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/media/AVAssetTrack.h"
#include "platform/media/CVPixelBufferPool.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/PixelConversion.h"

class TrackVideoFrames {
 public:
  struct Frame {
    CMTime time;
    std::shared_ptr<CVPixelBuffer> buffer;
  };

  // Pictures come at `size`, scaled as they are converted (none: the track's own size).
  TrackVideoFrames(AVAssetTrack track, const CMTimeRange& window, uint32_t pixelFormat, CVPixelBufferSize size = {},
                   bool reuseBuffers = false);
  // The next picture; none at the end or on failure (then `error` is set).
  std::optional<Frame> next(std::optional<NSError>& error);

 private:
  bool openNextSegment(std::optional<NSError>& error);
  std::optional<NSError> decodeMore();
  void take(const AVFrame& frame);
  std::shared_ptr<CVPixelBuffer> bufferOf(const AVFrame& frame);

  const AVAssetTrack track_;
  const uint32_t pixelFormat_;
  const CVPixelBufferSize size_;
  const bool reuseBuffers_;
  std::vector<AVAssetTrackSegment> parts_;  // the segments' pieces inside the window
  size_t nextPart_ = 0;
  // the segment being read
  AVAssetTrackSegment part_;
  ffmpeg::Input input_;
  ffmpeg::Codec decoder_;
  int stream_ = -1;
  bool draining_ = false, finished_ = true, emitted_ = false;
  std::optional<Frame> before_;  // the last picture before the segment's start
  std::deque<Frame> ready_;
  PixelConversion conversion_;
  std::unique_ptr<CVPixelBufferPool> pool_;  // with reuseBuffers_: of the size last made
};
