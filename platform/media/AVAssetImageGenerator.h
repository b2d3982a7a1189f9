#pragma once
// Pictures of an asset's first video track at given times: the picture on screen at each
// time (at or before it), turned upright by the track's transform when asked, and scaled to
// fit the largest size. Any thread; a batch runs on a global queue and answers each time.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <memory>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/media/CMTime.h"

class AVAsset;
class CGImage;

inline constexpr const char* AVAssetImageGeneratorApertureModeEncodedPixels = "AVAssetImageGeneratorApertureModeEncodedPixels";
inline constexpr const char* AVAssetImageGeneratorApertureModeCleanAperture = "AVAssetImageGeneratorApertureModeCleanAperture";

enum class AVAssetImageGeneratorResult : int64_t { Succeeded = 0, Failed = 1, Cancelled = 2 };

class AVAssetImageGenerator : public std::enable_shared_from_this<AVAssetImageGenerator> {
 public:
  using CompletionHandler = std::function<void(CMTime requestedTime, std::shared_ptr<const CGImage> image,
                                               CMTime actualTime, AVAssetImageGeneratorResult result,
                                               std::optional<NSError> error)>;

  static std::shared_ptr<AVAssetImageGenerator> assetImageGeneratorWithAsset(std::shared_ptr<AVAsset> asset);
  explicit AVAssetImageGenerator(std::shared_ptr<AVAsset> asset) : asset_(std::move(asset)) {}

  bool appliesPreferredTrackTransform() const { return appliesPreferredTrackTransform_; }
  void setAppliesPreferredTrackTransform(bool applies) { appliesPreferredTrackTransform_ = applies; }
  // Zero: the picture's own size. Otherwise the picture is scaled down to fit, keeping its
  // aspect.
  CGSize maximumSize() const { return maximumSize_; }
  void setMaximumSize(const CGSize& size) { maximumSize_ = size; }
  // How far from the asked time a picture may be; the picture shown at the time is always
  // the one answered, so these are kept as set.
  CMTime requestedTimeToleranceBefore() const { return toleranceBefore_; }
  void setRequestedTimeToleranceBefore(CMTime tolerance) { toleranceBefore_ = tolerance; }
  CMTime requestedTimeToleranceAfter() const { return toleranceAfter_; }
  void setRequestedTimeToleranceAfter(CMTime tolerance) { toleranceAfter_ = tolerance; }
  const std::string& apertureMode() const { return apertureMode_; }
  void setApertureMode(std::string mode) { apertureMode_ = std::move(mode); }

  // The picture at `time`; null with `error` set when the asset has no video, the time is
  // outside it or decoding fails.
  std::shared_ptr<const CGImage> copyCGImageAtTime(const CMTime& time, CMTime* actualTime, NSError* error);
  // Each time answered in order on a global queue, a failure for one time not stopping the
  // rest.
  void generateCGImagesAsynchronouslyForTimes(std::vector<CMTime> times, CompletionHandler handler);
  // Times not answered yet are answered Cancelled.
  void cancelAllCGImageGeneration();

 private:
  const std::shared_ptr<AVAsset> asset_;
  bool appliesPreferredTrackTransform_ = false;
  CGSize maximumSize_;
  CMTime toleranceBefore_ = kCMTimePositiveInfinity, toleranceAfter_ = kCMTimePositiveInfinity;
  std::string apertureMode_ = AVAssetImageGeneratorApertureModeCleanAperture;
  std::atomic<int64_t> generation_{0};  // a cancel moves it on
};
