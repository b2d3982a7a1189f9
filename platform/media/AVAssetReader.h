#pragma once
// Reads decoded samples of an asset's tracks through outputs added before reading starts:
// a track's frames or PCM, the mixed sound of several tracks, or the frames of a video
// composition. Each output is read by one thread at a time (usually its own queue); the
// reader's status and error may be read from any thread. Shared by std::shared_ptr; it owns
// its outputs, which point back at it weakly.
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/media/CMTime.h"

class AVAsset;
class AVAssetReaderOutput;

enum class AVAssetReaderStatus : int64_t { Unknown = 0, Reading = 1, Completed = 2, Failed = 3, Cancelled = 4 };

class AVAssetReader : public std::enable_shared_from_this<AVAssetReader> {
 public:
  // Loads the asset; null with `error` set when it cannot be read.
  static std::shared_ptr<AVAssetReader> assetReaderWithAsset(std::shared_ptr<AVAsset> asset, NSError* error = nullptr);

  const std::shared_ptr<AVAsset>& asset() const { return asset_; }
  // What is read; from zero, positive-infinity long by default (the whole asset). Set
  // before reading starts.
  CMTimeRange timeRange() const;
  void setTimeRange(const CMTimeRange& range);

  // Only before reading starts, and only an output not added elsewhere.
  bool canAddOutput(const std::shared_ptr<AVAssetReaderOutput>& output) const;
  void addOutput(const std::shared_ptr<AVAssetReaderOutput>& output);
  std::vector<std::shared_ptr<AVAssetReaderOutput>> outputs() const;

  // Prepares every output; false with `error` set when one cannot start.
  bool startReading();
  void cancelReading();
  AVAssetReaderStatus status() const;
  std::optional<NSError> error() const;

  explicit AVAssetReader(std::shared_ptr<AVAsset> asset);

 private:
  friend class AVAssetReaderOutput;
  // From the outputs: one has no more samples, or it failed.
  void outputEnded(const AVAssetReaderOutput& output);
  void outputFailed(const NSError& error);

  // set in the constructor
  const std::shared_ptr<AVAsset> asset_;
  // guarded by mutex_
  mutable std::mutex mutex_;
  CMTimeRange timeRange_{kCMTimeZero, kCMTimePositiveInfinity};
  std::vector<std::shared_ptr<AVAssetReaderOutput>> outputs_;
  size_t ended_ = 0;
  AVAssetReaderStatus status_ = AVAssetReaderStatus::Unknown;
  std::optional<NSError> error_;
};
