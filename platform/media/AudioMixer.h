#pragma once
// Private to platform/media: the sound of audio tracks over a window as PCM sample buffers
// of 1024 frames, each track at the volume its mix parameters give, summed and held to the
// 16-bit range. One thread at a time.
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/AVAssetTrack.h"
#include "platform/media/AVMutableAudioMix.h"
#include "platform/media/AVOutputSettings.h"
#include "platform/media/CMSampleBuffer.h"
#include "platform/media/TrackAudioSamples.h"

class AudioMixer {
 public:
  AudioMixer(const std::vector<AVAssetTrack>& tracks, std::shared_ptr<const AVMutableAudioMix> mix,
             const CMTimeRange& window, const AVAudioSettings& pcm, const std::string& pitchAlgorithm);

  std::shared_ptr<CMSampleBuffer> next(std::optional<NSError>& error);

 private:
  static constexpr int kFrames = 1024;
  struct Input {
    std::unique_ptr<TrackAudioSamples> samples;
    std::shared_ptr<const AVMutableAudioMixInputParameters> parameters;
    bool ended = false;
  };
  const CMTime start_;
  const int sampleRate_, channels_;
  std::vector<Input> inputs_;
  int64_t framesDone_ = 0;
};
