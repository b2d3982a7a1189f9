/*
 * Makes a still picture from an asset's first video track: the asset is loaded, one frame is
 * decoded, then turned and shrunk if the settings ask for it, and handed out as an opaque image. A
 * batch runs the same steps for one time after another on a global queue. Batches and cancels meet
 * only in an atomic generation count. The other settings are plain fields read by the worker, so
 * set them before starting a batch.
 */
#include "platform/media/AVAssetImageGenerator.h"

#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVError.h"
#include "platform/media/AVMutableVideoComposition.h"
#include "platform/media/PixelConversion.h"
#include "platform/media/PixelDrawing.h"
#include "platform/media/TrackVideoFrames.h"

// Shared ownership is needed for batches: shared_from_this throws on a generator that no
// shared_ptr holds.
std::shared_ptr<AVAssetImageGenerator> AVAssetImageGenerator::assetImageGeneratorWithAsset(std::shared_ptr<AVAsset> asset) {
  return std::make_shared<AVAssetImageGenerator>(std::move(asset));
}

std::shared_ptr<const CGImage> AVAssetImageGenerator::copyCGImageAtTime(const CMTime& time, CMTime* actualTime,
                                                                        NSError* error) {
  auto fail = [&](int64_t code, const std::string& text) -> std::shared_ptr<const CGImage> {
    if (error) *error = NSError::make(AVFoundationErrorDomain, code, text);
    return nullptr;
  };
  if (!asset_) return fail(AVErrorUnknown, "no asset");
  // Must come before the tracks are asked for. The asset's own error is passed on unchanged.
  if (auto failure = asset_->loadSynchronously()) {
    if (error) *error = *failure;
    return nullptr;
  }
  const auto video = asset_->tracksWithMediaType(AVMediaTypeVideo);
  if (video.empty()) return fail(AVErrorUnknown, "the asset has no video");
  const AVAssetTrack& track = video.front();
  // The end is outside the range: in a track from 0 to 2 s, 1.99 is accepted and 2 is not. Invalid
  // and infinite times fail the numeric test.
  if (!CMTIME_IS_NUMERIC(time) || time < kCMTimeZero || time >= CMTimeRangeGetEnd(track.timeRange))
    return fail(AVErrorUnknown, "no picture at that time");
  // The first picture of a read from the time is the one on screen then.
  TrackVideoFrames frames(track, CMTimeRangeFromTimeToTime(time, CMTimeRangeGetEnd(track.timeRange)),
                          kCVPixelFormatType_32BGRA);
  std::optional<NSError> failure;
  std::optional<TrackVideoFrames::Frame> shown = frames.next(failure);
  // A failure counts only when no frame came with it.
  if (failure && !shown) {
    if (error) *error = *failure;
    return nullptr;
  }
  if (!shown) return fail(AVErrorDecodeFailed, "no picture at that time");
  std::shared_ptr<const CVPixelBuffer> picture = shown->buffer;
  if (appliesPreferredTrackTransform_ && !CGAffineTransformIsIdentity(track.preferredTransform)) {
    CGSize upright;
    // Gives both the transform and the size it leads to: a 96x64 picture with a quarter turn needs
    // a 64x96 buffer.
    const CGAffineTransform turn = AVAssetTrackUprightTransform(track, &upright);
    auto turned = CVPixelBufferCreate(static_cast<int>(std::lround(upright.width)),
                                      static_cast<int>(std::lround(upright.height)), kCVPixelFormatType_32BGRA);
    if (turned) {
      drawPixelBuffer(*picture, turn, *turned);
      picture = turned;
    }
  }
  // Comes after the turn, so the limits apply to the sides as they are seen.
  if (maximumSize_.width > 0 || maximumSize_.height > 0) {
    // A side of zero sets no limit, and infinity lets the other side decide. For 96x64 within
    // 48x48 the ratios are 0.5 and 0.75, giving 48x32.
    const double sx = maximumSize_.width > 0 ? maximumSize_.width / picture->width : INFINITY;
    const double sy = maximumSize_.height > 0 ? maximumSize_.height / picture->height : INFINITY;
    const double scale = std::min(sx, sy);
    if (scale < 1) {
      // At least one pixel a side, as a very thin picture could otherwise round to zero.
      auto smaller = CVPixelBufferCreate(std::max(1, static_cast<int>(std::lround(picture->width * scale))),
                                         std::max(1, static_cast<int>(std::lround(picture->height * scale))),
                                         kCVPixelFormatType_32BGRA);
      if (smaller) {
        // The scale is worked out again from the rounded sides so that the picture fills the
        // buffer: 100x75 halved is 50x38, and 38/75 is slightly more than 0.5.
        drawPixelBuffer(*picture,
                        CGAffineTransformMakeScale(double(smaller->width) / picture->width,
                                                   double(smaller->height) / picture->height),
                        *smaller);
        picture = smaller;
      }
    }
  }
  auto image = CVPixelBufferCreateImage(*picture);
  if (!image) return fail(AVErrorDecodeFailed, "cannot make the picture");
  // A video picture is opaque.
  auto opaque = CGImage::withPixels(image->width(), image->height(), image->pixels(), CGImageAlphaInfo::NoneSkipLast);
  // Written only on success; after a failure the caller's value is untouched.
  if (actualTime) *actualTime = shown->time;
  return opaque;
}

void AVAssetImageGenerator::generateCGImagesAsynchronouslyForTimes(std::vector<CMTime> times, CompletionHandler handler) {
  if (!handler) return;
  // Keeps the generator alive until the batch ends, even if the caller lets go of it.
  auto self = shared_from_this();
  // Read before queueing, so a cancel that comes before the work starts still counts.
  const int64_t generation = generation_.load();
  DispatchQueue::global()->async([self, times = std::move(times), handler = std::move(handler), generation] {
    for (const auto& time : times) {
      // Checked between pictures: one already being decoded is finished and answered as usual. The
      // rest are still answered one by one, so a caller can count answers.
      if (self->generation_.load() != generation) {
        handler(time, nullptr, kCMTimeInvalid, AVAssetImageGeneratorResult::Cancelled, std::nullopt);
        continue;
      }
      CMTime actual = kCMTimeInvalid;
      NSError error;
      auto image = self->copyCGImageAtTime(time, &actual, &error);
      if (image) handler(time, image, actual, AVAssetImageGeneratorResult::Succeeded, std::nullopt);
      else handler(time, nullptr, kCMTimeInvalid, AVAssetImageGeneratorResult::Failed, error);
    }
  });
}

// Ends every batch started so far, since their saved count no longer matches; a batch started
// later takes the new count and runs.
void AVAssetImageGenerator::cancelAllCGImageGeneration() { ++generation_; }
