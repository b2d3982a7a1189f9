#pragma once
// How video tracks become the frames of a read or a playback: a frame grid (frame
// duration), a render size, and either instructions (per time range, the tracks drawn with
// their layer transforms, the first on top) or a per-frame handler that is given the
// upright source picture and answers the picture to show. Built on one thread, then copied
// into readers and players; the handler runs on the reading thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/media/AVAssetTrack.h"

class AVAsset;
class CGImage;
class DispatchSemaphore;
struct CVPixelBuffer;

class AVMutableVideoCompositionLayerInstruction {
 public:
  static std::shared_ptr<AVMutableVideoCompositionLayerInstruction> videoCompositionLayerInstructionWithAssetTrack(
      const AVAssetTrack& track);

  int64_t trackID() const { return trackID_; }
  void setTrackID(int64_t trackID) { trackID_ = trackID; }
  // From `time` on the track is drawn through `transform`.
  void setTransform(const CGAffineTransform& transform, const CMTime& time);
  // The transform set last at or before the time; the identity before any.
  CGAffineTransform transformAtTime(const CMTime& time) const;

 private:
  int64_t trackID_ = 0;
  std::vector<std::pair<CMTime, CGAffineTransform>> transforms_;  // by time
};

struct AVMutableVideoCompositionInstruction {
  CMTimeRange timeRange = kCMTimeRangeInvalid;
  std::vector<std::shared_ptr<AVMutableVideoCompositionLayerInstruction>> layerInstructions;  // front first

  static std::shared_ptr<AVMutableVideoCompositionInstruction> videoCompositionInstruction() {
    return std::make_shared<AVMutableVideoCompositionInstruction>();
  }
};

// One frame of a handler composition: the handler calls one of the finish operations once,
// from any thread, now or later. The source is the decoded frame, upright; its image is made
// from it the first time a handler asks for one.
class AVAsynchronousCIImageFilteringRequest {
 public:
  using ImageMaker = std::function<std::shared_ptr<const CGImage>(const CVPixelBuffer&)>;
  // The answer: an image, or a frame of the render size in the reader's pixel format.
  struct Answer {
    std::shared_ptr<const CGImage> image;
    std::shared_ptr<const CVPixelBuffer> frame;
  };

  AVAsynchronousCIImageFilteringRequest(std::shared_ptr<const CGImage> sourceImage, CMTime compositionTime,
                                        CGSize renderSize);
  AVAsynchronousCIImageFilteringRequest(std::shared_ptr<const CVPixelBuffer> sourceFrame, ImageMaker makeImage,
                                        CMTime compositionTime, CGSize renderSize);
  ~AVAsynchronousCIImageFilteringRequest();

  // Null when the frame cannot be drawn as an image.
  std::shared_ptr<const CGImage> sourceImage() const;
  // The upright decoded frame (4:2:0 video range or BGRA); null for a request made from an
  // image.
  const std::shared_ptr<const CVPixelBuffer>& sourcePixelBuffer() const { return sourceFrame_; }
  CMTime compositionTime() const { return compositionTime_; }
  CGSize renderSize() const { return renderSize_; }
  // The image to show (drawn at its top-left, cut to the render size).
  void finishWithImage(std::shared_ptr<const CGImage> image);
  // The frame to show, as it is (the render size, in the source frame's pixel format).
  void finishWithPixelBuffer(std::shared_ptr<const CVPixelBuffer> frame);
  void finishWithError(const NSError& error);

  // For the reader: waits for the finish; the answer, or the error.
  Result<Answer> wait();

 private:
  const std::shared_ptr<const CVPixelBuffer> sourceFrame_;
  const ImageMaker makeImage_;
  const CMTime compositionTime_;
  const CGSize renderSize_;
  std::unique_ptr<DispatchSemaphore> finished_;
  mutable std::mutex mutex_;  // guards the source image and the answer
  mutable std::shared_ptr<const CGImage> sourceImage_;
  mutable bool imageMade_ = false;
  bool answered_ = false;
  Answer answer_;
  std::optional<NSError> error_;
};

class AVMutableVideoComposition {
 public:
  using Handler = std::function<void(const std::shared_ptr<AVAsynchronousCIImageFilteringRequest>&)>;

  static std::shared_ptr<AVMutableVideoComposition> videoComposition();
  // A handler composition over the asset's first video track: render size its upright
  // size, frame duration from its nominal frame rate (30 when unknown), one instruction.
  static std::shared_ptr<AVMutableVideoComposition> videoCompositionWithAsset(const AVAsset& asset, Handler handler);

  CMTime frameDuration() const { return frameDuration_; }
  void setFrameDuration(const CMTime& duration) { frameDuration_ = duration; }
  CGSize renderSize() const { return renderSize_; }
  void setRenderSize(const CGSize& size) { renderSize_ = size; }
  const std::vector<std::shared_ptr<AVMutableVideoCompositionInstruction>>& instructions() const { return instructions_; }
  void setInstructions(std::vector<std::shared_ptr<AVMutableVideoCompositionInstruction>> instructions) {
    instructions_ = std::move(instructions);
  }
  const Handler& handler() const { return handler_; }
  // The instruction whose range holds the time, or null.
  std::shared_ptr<AVMutableVideoCompositionInstruction> instructionAtTime(const CMTime& time) const;

 private:
  CMTime frameDuration_ = CMTimeMake(1, 30);
  CGSize renderSize_;
  std::vector<std::shared_ptr<AVMutableVideoCompositionInstruction>> instructions_;
  Handler handler_;
};

// The transform that turns a track upright with its picture's top-left at the origin, and
// the upright size: the preferred transform moved back onto the positive quadrant.
CGAffineTransform AVAssetTrackUprightTransform(const AVAssetTrack& track, CGSize* uprightSize = nullptr);
