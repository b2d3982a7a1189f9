/*
 * Describes how video frames are composed over time and carries single frames to a filter handler
 * and back. Layer instructions hold transforms that take effect at set times, and a composition
 * finds the instruction for a time by searching its list. A filtering request is a one-shot
 * exchange: one side reads the source image and finishes with an image, a pixel buffer or an
 * error, while the other blocks in wait() until that happens. Its mutex guards the answer and the
 * lazily made image.
 */
#include "platform/media/AVMutableVideoComposition.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchSemaphore.h"
#include "platform/media/AVAsset.h"

std::shared_ptr<AVMutableVideoCompositionLayerInstruction>
AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(const AVAssetTrack& track) {
  auto instruction = std::make_shared<AVMutableVideoCompositionLayerInstruction>();
  instruction->setTrackID(track.trackID);
  return instruction;
}

void AVMutableVideoCompositionLayerInstruction::setTransform(const CGAffineTransform& transform, const CMTime& time) {
  transforms_.emplace_back(time, transform);
  // The list stays in time order for transformAtTime. The sort is stable, so of two transforms set
  // at the same time the one set later comes last and wins.
  std::stable_sort(transforms_.begin(), transforms_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Transforms are steps, not ramps: with changes at 2 and 4 seconds, time 3 gets the one from 2,
// and time 1 gets the identity.
CGAffineTransform AVMutableVideoCompositionLayerInstruction::transformAtTime(const CMTime& time) const {
  CGAffineTransform transform = CGAffineTransformIdentity;
  for (const auto& [at, t] : transforms_) {
    if (time < at && at > kCMTimeZero) break;  // one set at zero holds from the start
    transform = t;
  }
  return transform;
}

AVAsynchronousCIImageFilteringRequest::AVAsynchronousCIImageFilteringRequest(std::shared_ptr<const CGImage> sourceImage,
                                                                             CMTime compositionTime, CGSize renderSize)
    : compositionTime_(compositionTime),
      renderSize_(renderSize),
      finished_(std::make_unique<DispatchSemaphore>(0)),
      sourceImage_(std::move(sourceImage)),
      imageMade_(true) {}

// Keeps the frame and the maker, putting off the conversion until sourceImage() is called; a
// handler that never asks for the image doesn't pay for it.
AVAsynchronousCIImageFilteringRequest::AVAsynchronousCIImageFilteringRequest(std::shared_ptr<const CVPixelBuffer> sourceFrame,
                                                                             ImageMaker makeImage, CMTime compositionTime,
                                                                             CGSize renderSize)
    : sourceFrame_(std::move(sourceFrame)),
      makeImage_(std::move(makeImage)),
      compositionTime_(compositionTime),
      renderSize_(renderSize),
      finished_(std::make_unique<DispatchSemaphore>(0)) {}

AVAsynchronousCIImageFilteringRequest::~AVAsynchronousCIImageFilteringRequest() = default;

std::shared_ptr<const CGImage> AVAsynchronousCIImageFilteringRequest::sourceImage() const {
  std::lock_guard lock(mutex_);
  if (!imageMade_) {
    // Set before the maker runs, so a null result is kept and not tried again. The maker runs
    // under mutex_, which makes a second caller wait for the same image and also holds up a finish
    // call from another thread.
    imageMade_ = true;
    if (sourceFrame_ && makeImage_) sourceImage_ = makeImage_(*sourceFrame_);
  }
  return sourceImage_;
}

// The first finish call of any kind wins and later ones are dropped, so the semaphore is signalled
// at most once. The signal comes after the lock is released, so the woken waiter can take mutex_
// straight away.
void AVAsynchronousCIImageFilteringRequest::finishWithImage(std::shared_ptr<const CGImage> image) {
  {
    std::lock_guard lock(mutex_);
    if (answered_) return;
    answered_ = true;
    answer_.image = std::move(image);
  }
  finished_->signal();
}

void AVAsynchronousCIImageFilteringRequest::finishWithPixelBuffer(std::shared_ptr<const CVPixelBuffer> frame) {
  {
    std::lock_guard lock(mutex_);
    if (answered_) return;
    answered_ = true;
    answer_.frame = std::move(frame);
  }
  finished_->signal();
}

void AVAsynchronousCIImageFilteringRequest::finishWithError(const NSError& error) {
  {
    std::lock_guard lock(mutex_);
    if (answered_) return;
    answered_ = true;
    error_ = error;
  }
  finished_->signal();
}

// Blocks with no time limit until one of the finish calls is made. Each request gives a single
// signal, so it should be waited on once. An image answer may itself be null.
Result<AVAsynchronousCIImageFilteringRequest::Answer> AVAsynchronousCIImageFilteringRequest::wait() {
  finished_->wait();
  std::lock_guard lock(mutex_);
  if (error_) return *error_;
  return answer_;
}

std::shared_ptr<AVMutableVideoComposition> AVMutableVideoComposition::videoComposition() {
  return std::make_shared<AVMutableVideoComposition>();
}

std::shared_ptr<AVMutableVideoComposition> AVMutableVideoComposition::videoCompositionWithAsset(const AVAsset& asset,
                                                                                               Handler handler) {
  auto composition = videoComposition();
  composition->handler_ = std::move(handler);
  const auto video = asset.tracksWithMediaType(AVMediaTypeVideo);
  // Without a video track the composition has its handler but no instructions, and its size and
  // frame duration keep their defaults.
  if (!video.empty()) {
    CGSize upright;
    AVAssetTrackUprightTransform(video.front(), &upright);
    composition->renderSize_ = upright;
    const double rate = video.front().nominalFrameRate;
    // A rate of 25 gives 0.04 seconds, or 24000/600000; the fine timescale keeps the rounding
    // small for fractional rates. An unknown rate falls back to 30 frames per second.
    composition->frameDuration_ = rate > 0 ? CMTimeMakeWithSeconds(1.0 / rate, 600000) : CMTimeMake(1, 30);
    auto instruction = AVMutableVideoCompositionInstruction::videoCompositionInstruction();
    instruction->timeRange = {kCMTimeZero, asset.duration()};
    auto layer = AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(video.front());
    layer->setTransform(video.front().preferredTransform, kCMTimeZero);
    instruction->layerInstructions.push_back(layer);
    composition->instructions_.push_back(instruction);
  }
  return composition;
}

// The first match in list order wins if ranges overlap, null entries are skipped, and a time no
// instruction covers gives null.
std::shared_ptr<AVMutableVideoCompositionInstruction> AVMutableVideoComposition::instructionAtTime(const CMTime& time) const {
  for (const auto& instruction : instructions_)
    if (instruction && CMTimeRangeContainsTime(instruction->timeRange, time)) return instruction;
  return nullptr;
}

CGAffineTransform AVAssetTrackUprightTransform(const AVAssetTrack& track, CGSize* uprightSize) {
  // Example: a 1920x1080 picture under a quarter turn (x, y) to (-y, x) has a box from x -1080 to
  // 0 and y 0 to 1920. The upright size is 1080x1920, and subtracting the box's origin adds 1080
  // to tx, bringing the picture back to start at 0.
  const CGRect box = CGRectApplyAffineTransform(CGRectMake(0, 0, track.naturalWidth, track.naturalHeight),
                                                track.preferredTransform);
  if (uprightSize) *uprightSize = {std::fabs(box.size.width), std::fabs(box.size.height)};
  CGAffineTransform t = track.preferredTransform;
  t.tx -= box.origin.x;  // only the turn counts: the picture starts at the origin
  t.ty -= box.origin.y;
  return t;
}
