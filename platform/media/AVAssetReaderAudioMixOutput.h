#pragma once
// A reader output of several audio tracks mixed into one sound: each at the volume its
// mix parameters give, summed and held to the 16-bit range, as PCM at the settings' rate
// and channels. Read by one thread at a time.
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/AVAssetReaderOutput.h"
#include "platform/media/AVAssetTrack.h"
#include "platform/media/AVMutableAudioMix.h"
#include "platform/media/AVOutputSettings.h"

class AudioMixer;

class AVAssetReaderAudioMixOutput : public AVAssetReaderOutput {
 public:
  static std::shared_ptr<AVAssetReaderAudioMixOutput> assetReaderAudioMixOutputWithAudioTracks(
      std::vector<AVAssetTrack> tracks, std::optional<AVAudioSettings> settings);

  AVAssetReaderAudioMixOutput(std::vector<AVAssetTrack> tracks, std::optional<AVAudioSettings> settings);
  ~AVAssetReaderAudioMixOutput() override;

  std::string mediaType() const override { return AVMediaTypeAudio; }
  // Copied when set; set before reading starts.
  std::shared_ptr<const AVMutableAudioMix> audioMix() const { return audioMix_; }
  void setAudioMix(const std::shared_ptr<const AVMutableAudioMix>& mix);
  const std::string& audioTimePitchAlgorithm() const { return audioTimePitchAlgorithm_; }
  void setAudioTimePitchAlgorithm(std::string algorithm) { audioTimePitchAlgorithm_ = std::move(algorithm); }

 protected:
  std::optional<NSError> prepare(const CMTimeRange& window) override;
  std::shared_ptr<CMSampleBuffer> produce(std::optional<NSError>& error) override;

 private:
  const std::vector<AVAssetTrack> tracks_;
  const std::optional<AVAudioSettings> settings_;
  std::shared_ptr<const AVMutableAudioMix> audioMix_;
  std::string audioTimePitchAlgorithm_ = AVAudioTimePitchAlgorithmSpectral;
  std::unique_ptr<AudioMixer> mixer_;
};
