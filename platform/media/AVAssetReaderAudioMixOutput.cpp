/*
 * Mixes several audio tracks by handing the work to an AudioMixer. The tracks, mix and settings
 * are only stored until the reader starts; prepare then builds the mixer for the window to be
 * read, and each produce call takes its next sample.
 */
#include "platform/media/AVAssetReaderAudioMixOutput.h"

#include "platform/media/AudioMixer.h"

std::shared_ptr<AVAssetReaderAudioMixOutput> AVAssetReaderAudioMixOutput::assetReaderAudioMixOutputWithAudioTracks(
    std::vector<AVAssetTrack> tracks, std::optional<AVAudioSettings> settings) {
  return std::make_shared<AVAssetReaderAudioMixOutput>(std::move(tracks), std::move(settings));
}

AVAssetReaderAudioMixOutput::AVAssetReaderAudioMixOutput(std::vector<AVAssetTrack> tracks,
                                                         std::optional<AVAudioSettings> settings)
    : tracks_(std::move(tracks)), settings_(std::move(settings)) {}

// Defined here because the header only declares AudioMixer, and unique_ptr needs the full type to
// delete it.
AVAssetReaderAudioMixOutput::~AVAssetReaderAudioMixOutput() = default;

void AVAssetReaderAudioMixOutput::setAudioMix(const std::shared_ptr<const AVMutableAudioMix>& mix) {
  // Later changes to the caller's mix do not reach this output; null removes the mix.
  audioMix_ = mix ? std::make_shared<const AVMutableAudioMix>(*mix) : nullptr;
}

std::optional<NSError> AVAssetReaderAudioMixOutput::prepare(const CMTimeRange& window) {
  // Without settings, the defaults of AVAudioSettings apply.
  mixer_ = std::make_unique<AudioMixer>(tracks_, audioMix_, window, settings_.value_or(AVAudioSettings{}),
                                        audioTimePitchAlgorithm_);
  return std::nullopt;
}

std::shared_ptr<CMSampleBuffer> AVAssetReaderAudioMixOutput::produce(std::optional<NSError>& error) {
  return mixer_ ? mixer_->next(error) : nullptr;
}
