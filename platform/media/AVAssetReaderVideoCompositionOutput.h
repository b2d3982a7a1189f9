#pragma once
// A reader output of a video composition: one frame per slot of the composition's frame
// grid over what is read, each made from the latest picture of every track at or before
// the slot's time, drawn through the instructions' layer transforms at the render size, or
// handed upright to the composition's handler (in 4:2:0, so a handler that answers a frame
// keeps the pixels the writer encodes: an upright track as decoded, one turned by quarter
// turns or flips with its planes turned as they are). Read by one thread at a time.
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/AVAssetReaderOutput.h"
#include "platform/media/AVAssetTrack.h"
#include "platform/media/AVMutableVideoComposition.h"
#include "platform/media/AVOutputSettings.h"

class PixelConversion;
class TrackFrameCursor;

class AVAssetReaderVideoCompositionOutput : public AVAssetReaderOutput {
 public:
  static std::shared_ptr<AVAssetReaderVideoCompositionOutput> assetReaderVideoCompositionOutputWithVideoTracks(
      std::vector<AVAssetTrack> tracks, std::optional<AVPixelBufferAttributes> settings);

  AVAssetReaderVideoCompositionOutput(std::vector<AVAssetTrack> tracks, std::optional<AVPixelBufferAttributes> settings);
  ~AVAssetReaderVideoCompositionOutput() override;

  std::string mediaType() const override { return AVMediaTypeVideo; }
  // Copied when set; set before reading starts. Reading fails without one.
  std::shared_ptr<const AVMutableVideoComposition> videoComposition() const { return composition_; }
  void setVideoComposition(const std::shared_ptr<const AVMutableVideoComposition>& composition);

 protected:
  std::optional<NSError> prepare(const CMTimeRange& window) override;
  std::shared_ptr<CMSampleBuffer> produce(std::optional<NSError>& error) override;

 private:
  std::shared_ptr<const CVPixelBuffer> render(const CMTime& time, std::optional<NSError>& error);
  std::shared_ptr<const CVPixelBuffer> renderWithHandler(const CMTime& time, std::optional<NSError>& error);
  // The first source's picture upright at the track's upright size (the picture itself when
  // it already is); null without one.
  std::shared_ptr<const CVPixelBuffer> uprightPicture();

  const std::vector<AVAssetTrack> tracks_;
  const std::optional<AVPixelBufferAttributes> settings_;
  std::shared_ptr<const AVMutableVideoComposition> composition_;
  std::vector<std::unique_ptr<TrackFrameCursor>> sources_;
  std::unique_ptr<PixelConversion> conversion_;
  struct ImageConversion;  // the handlers' source images, made on any thread
  std::shared_ptr<ImageConversion> imageConversion_;
  // The source picture last turned for a handler, and its upright picture (never written
  // again: handed on as it is, shared by the slots that show it).
  std::shared_ptr<const CVPixelBuffer> turnedFrom_, turned_;
  CMTimeRange window_ = kCMTimeRangeZero;
  int64_t slot_ = 0;
};
