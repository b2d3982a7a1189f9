#pragma once
// Private to platform/media: the sound of one audio track over a window of its time as
// 16-bit interleaved PCM at a fixed rate and channel count. Each segment is cut to its
// source range, stretched or squeezed to its place keeping the pitch (the time-domain
// tempo filter; Varispeed changes the pitch with the speed), resampled, and padded or cut
// to the exact number of frames its place holds; gaps are silence. One thread at a time.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/media/AVAssetTrack.h"

class TrackAudioSamples {
 public:
  TrackAudioSamples(AVAssetTrack track, const CMTimeRange& window, int sampleRate, int channels,
                    std::string pitchAlgorithm);
  ~TrackAudioSamples();

  // Writes up to `frames` frames; answers how many (0 at the end or on failure, with
  // `error` set on failure).
  int read(int16_t* out, int frames, std::optional<NSError>& error);

 private:
  struct Piece;
  std::optional<NSError> openPiece(Piece& piece);
  std::optional<NSError> fill(Piece& piece, int64_t wanted);

  const int sampleRate_, channels_;
  const std::string pitchAlgorithm_;
  std::vector<std::unique_ptr<Piece>> pieces_;  // segments and gaps in order
  size_t current_ = 0;
};
