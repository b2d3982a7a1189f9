/*
 * Mixes audio tracks into one run of 16-bit blocks. The constructor gives each track a reader at a
 * common rate and channel count; each next() reads a piece from the unfinished ones, applies their
 * volumes, sums and clamps. The count of frames done carries the position from call to call, so
 * blocks follow each other without gaps.
 */
#include "platform/media/AudioMixer.h"

#include <algorithm>
#include <cmath>

AudioMixer::AudioMixer(const std::vector<AVAssetTrack>& tracks, std::shared_ptr<const AVMutableAudioMix> mix,
                       const CMTimeRange& window, const AVAudioSettings& pcm, const std::string& pitchAlgorithm)
    : start_(window.start),
      sampleRate_(pcm.sampleRate >= 1000 && pcm.sampleRate <= 384000 ? static_cast<int>(pcm.sampleRate) : 44100),
      channels_(pcm.numberOfChannels == 1 ? 1 : 2) {
  for (const auto& track : tracks) {
    Input input;
    input.parameters = mix ? mix->parametersOfTrack(track.trackID) : nullptr;
    // A track's own mix parameters decide the pitch algorithm; the one passed in serves tracks
    // without any.
    const std::string algorithm = input.parameters ? input.parameters->audioTimePitchAlgorithm() : pitchAlgorithm;
    input.samples = std::make_unique<TrackAudioSamples>(track, window, sampleRate_, channels_, algorithm);
    inputs_.push_back(std::move(input));
  }
}

std::shared_ptr<CMSampleBuffer> AudioMixer::next(std::optional<NSError>& error) {
  // Sums need 32 bits: two samples of 30000 make 60000, which is clamped to 32767 only after all
  // tracks are in.
  std::vector<int32_t> sum(static_cast<size_t>(kFrames) * channels_, 0);
  std::vector<int16_t> piece(sum.size());
  int frames = 0;
  for (auto& input : inputs_) {
    if (input.ended) continue;
    const int got = input.samples->read(piece.data(), kFrames, error);
    if (error) return nullptr;
    // A short read marks the track's end. Its missing frames add nothing, and the block is as long
    // as the longest piece read.
    if (got < kFrames) input.ended = true;
    frames = std::max(frames, got);
    for (int f = 0; f < got; ++f) {
      // Worked out for each frame, so a volume ramp moves within a block and not in steps between
      // blocks.
      float volume = 1;
      if (input.parameters)
        volume = input.parameters->volumeAtTime(
            CMTimeAdd(start_, CMTimeMake(framesDone_ + f, sampleRate_)));
      for (int c = 0; c < channels_; ++c) {
        const size_t i = static_cast<size_t>(f) * channels_ + c;
        sum[i] += volume == 1 ? piece[i] : static_cast<int32_t>(std::lround(piece[i] * volume));
      }
    }
  }
  // Null with no error set means that all tracks have ended.
  if (frames == 0) return nullptr;
  auto sample = std::make_shared<CMSampleBuffer>();
  sample->sampleRate = sampleRate_;
  sample->channels = channels_;
  sample->pcm.resize(static_cast<size_t>(frames) * channels_);
  for (size_t i = 0; i < sample->pcm.size(); ++i)
    sample->pcm[i] = static_cast<int16_t>(std::clamp<int32_t>(sum[i], -32768, 32767));  // saturate, never wrap
  // Stamped before the count moves on: with a start of 3 s and 88200 frames done at 44100, the
  // block begins at 5 s.
  sample->presentationTimeStamp = CMTimeAdd(start_, CMTimeMake(framesDone_, sampleRate_));
  sample->duration = CMTimeMake(frames, sampleRate_);
  framesDone_ += frames;
  return sample;
}
