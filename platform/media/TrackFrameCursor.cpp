/*
 * Keeps one picture of look-ahead: a picture later than the asked time waits in upcoming_ until a
 * later call reaches it, while current_ stays on screen, even past the end.
 */
#include "platform/media/TrackFrameCursor.h"

// track_ is declared first, so it copies the argument before frames_ moves it away.
TrackFrameCursor::TrackFrameCursor(AVAssetTrack track, const CMTimeRange& window, uint32_t pixelFormat,
                                   CVPixelBufferSize size, bool reuseBuffers)
    : track_(track), frames_(std::move(track), window, pixelFormat, size, reuseBuffers) {}

std::optional<NSError> TrackFrameCursor::advanceTo(const CMTime& time) {
  std::optional<NSError> error;
  for (;;) {
    if (!upcoming_ && !ended_) {
      upcoming_ = frames_.next(error);
      if (error) return error;
      if (!upcoming_) ended_ = true;
    }
    if (!upcoming_ || upcoming_->time > time) return std::nullopt;
    current_ = std::move(upcoming_);
    upcoming_.reset();
  }
}
