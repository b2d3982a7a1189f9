#pragma once
// A reader output of one track: its pictures in the settings' pixel format ('420v' when
// none is given), or its sound as 16-bit interleaved PCM at the settings' rate and channels
// (44,100 Hz stereo when none are given). Read by one thread at a time.
#include <memory>
#include <optional>

#include "platform/media/AVAssetReaderOutput.h"
#include "platform/media/AVAssetTrack.h"
#include "platform/media/AVOutputSettings.h"

class AudioMixer;
class TrackVideoFrames;

class AVAssetReaderTrackOutput : public AVAssetReaderOutput {
 public:
  static std::shared_ptr<AVAssetReaderTrackOutput> assetReaderTrackOutputWithTrack(
      const AVAssetTrack& track, std::optional<AVPixelBufferAttributes> videoSettings);
  static std::shared_ptr<AVAssetReaderTrackOutput> assetReaderTrackOutputWithTrack(const AVAssetTrack& track,
                                                                                   std::optional<AVAudioSettings> audioSettings);

  AVAssetReaderTrackOutput(AVAssetTrack track, std::optional<AVPixelBufferAttributes> video,
                           std::optional<AVAudioSettings> audio);
  ~AVAssetReaderTrackOutput() override;

  std::string mediaType() const override { return track_.mediaType; }
  const AVAssetTrack& track() const { return track_; }
  const std::string& audioTimePitchAlgorithm() const { return audioTimePitchAlgorithm_; }
  void setAudioTimePitchAlgorithm(std::string algorithm) { audioTimePitchAlgorithm_ = std::move(algorithm); }

 protected:
  std::optional<NSError> prepare(const CMTimeRange& window) override;
  std::shared_ptr<CMSampleBuffer> produce(std::optional<NSError>& error) override;

 private:
  const AVAssetTrack track_;
  const std::optional<AVPixelBufferAttributes> videoSettings_;
  const std::optional<AVAudioSettings> audioSettings_;
  std::string audioTimePitchAlgorithm_;
  std::unique_ptr<TrackVideoFrames> frames_;
  std::unique_ptr<AudioMixer> sound_;
};
