/*
 * Reads one track as decoded frames or as PCM. The track's media type, not the settings given,
 * decides which source prepare builds, and produce then draws from that one. Options such as the
 * pixel format, pitch algorithm and buffer reuse are read in prepare, so they must be set before
 * reading starts.
 */
#include "platform/media/AVAssetReaderTrackOutput.h"

#include "platform/media/AVMutableAudioMix.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/TrackVideoFrames.h"

// The two factories differ only in the type of their settings, so a bare std::nullopt is
// ambiguous: pass a typed empty optional instead.
std::shared_ptr<AVAssetReaderTrackOutput> AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
    const AVAssetTrack& track, std::optional<AVPixelBufferAttributes> videoSettings) {
  return std::make_shared<AVAssetReaderTrackOutput>(track, std::move(videoSettings), std::nullopt);
}

std::shared_ptr<AVAssetReaderTrackOutput> AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
    const AVAssetTrack& track, std::optional<AVAudioSettings> audioSettings) {
  return std::make_shared<AVAssetReaderTrackOutput>(track, std::nullopt, std::move(audioSettings));
}

AVAssetReaderTrackOutput::AVAssetReaderTrackOutput(AVAssetTrack track, std::optional<AVPixelBufferAttributes> video,
                                                   std::optional<AVAudioSettings> audio)
    : track_(std::move(track)),
      videoSettings_(std::move(video)),
      audioSettings_(std::move(audio)),
      audioTimePitchAlgorithm_(AVAudioTimePitchAlgorithmSpectral) {}

// Placed here, where the types behind the two unique_ptr members are complete.
AVAssetReaderTrackOutput::~AVAssetReaderTrackOutput() = default;

std::optional<NSError> AVAssetReaderTrackOutput::prepare(const CMTimeRange& window) {
  if (track_.mediaType == AVMediaTypeVideo) {
    // A pixel format of zero counts as not set and gives the 4:2:0 default.
    const uint32_t format = videoSettings_ && videoSettings_->pixelFormatType ? videoSettings_->pixelFormatType
                                                                               : kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange;
    // The flag is inverted: not copying samples lets the frame source use its buffers again.
    frames_ = std::make_unique<TrackVideoFrames>(track_, window, format, CVPixelBufferSize{}, !alwaysCopiesSampleData());
  } else {
    // One track needs no mix parameters, but the mixer still brings it to the settings' format.
    sound_ = std::make_unique<AudioMixer>(std::vector<AVAssetTrack>{track_}, nullptr, window,
                                          audioSettings_.value_or(AVAudioSettings{}), audioTimePitchAlgorithm_);
  }
  return std::nullopt;
}

std::shared_ptr<CMSampleBuffer> AVAssetReaderTrackOutput::produce(std::optional<NSError>& error) {
  // After prepare exactly one source exists; before it there is neither, and the result is null.
  if (sound_) return sound_->next(error);
  if (!frames_) return nullptr;
  auto frame = frames_->next(error);
  // Either the end or a failure; the caller tells them apart by the error.
  if (!frame) return nullptr;
  auto sample = std::make_shared<CMSampleBuffer>();
  // Moved, so the frame here keeps no hold on the buffer and no pixels are copied.
  sample->imageBuffer = std::move(frame->buffer);
  sample->presentationTimeStamp = frame->time;
  return sample;
}
