/*
 * Carries a read through its states, from Unknown to Reading and on to Completed, Failed or
 * Cancelled. Starting clips the time range to the asset and prepares the outputs; after that each
 * output pulls its own samples and reports its end or failure back here. The mutex guards the
 * reader's state but is never held while an output prepares or produces, so slow decoding does not
 * block a status check or a cancel.
 */
#include "platform/media/AVAssetReader.h"

#include <algorithm>

#include "platform/media/AVAsset.h"
#include "platform/media/AVAssetReaderOutput.h"
#include "platform/media/AVError.h"

std::shared_ptr<AVAssetReader> AVAssetReader::assetReaderWithAsset(std::shared_ptr<AVAsset> asset, NSError* error) {
  if (!asset) {
    if (error) *error = NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "no asset to read");
    return nullptr;
  }
  if (auto failure = asset->loadSynchronously()) {
    if (error) *error = *failure;
    return nullptr;
  }
  return std::make_shared<AVAssetReader>(std::move(asset));
}

AVAssetReader::AVAssetReader(std::shared_ptr<AVAsset> asset) : asset_(std::move(asset)) {}

CMTimeRange AVAssetReader::timeRange() const {
  std::lock_guard lock(mutex_);
  return timeRange_;
}

void AVAssetReader::setTimeRange(const CMTimeRange& range) {
  std::lock_guard lock(mutex_);
  // Ignored once the read has left Unknown, since the outputs are prepared for the old range.
  if (status_ == AVAssetReaderStatus::Unknown) timeRange_ = range;
}

bool AVAssetReader::canAddOutput(const std::shared_ptr<AVAssetReaderOutput>& output) const {
  std::lock_guard lock(mutex_);
  // An expired pointer means the output was never added or its reader is gone.
  return output && status_ == AVAssetReaderStatus::Unknown && output->reader_.expired();
}

void AVAssetReader::addOutput(const std::shared_ptr<AVAssetReaderOutput>& output) {
  // Asked before locking, because canAddOutput takes the same mutex and it is not recursive.
  if (!canAddOutput(output)) return;
  std::lock_guard lock(mutex_);
  output->reader_ = weak_from_this();
  outputs_.push_back(output);
}

std::vector<std::shared_ptr<AVAssetReaderOutput>> AVAssetReader::outputs() const {
  std::lock_guard lock(mutex_);
  return outputs_;
}

bool AVAssetReader::startReading() {
  // Copied in a short locked scope, as outputFailed and outputs() below lock again.
  CMTimeRange window;
  {
    std::lock_guard lock(mutex_);
    if (status_ != AVAssetReaderStatus::Unknown) return false;
    window = timeRange_;
  }
  // Turns the default endless range into a finite one: from 0.5 s in a 2 s asset, 0.5 to 2 s is
  // read.
  const CMTime end = CMTimeMinimum(CMTimeRangeGetEnd(window), asset_->duration());
  if (!CMTIMERANGE_IS_VALID(window) || !CMTIME_IS_NUMERIC(window.start) || window.start < kCMTimeZero) {
    outputFailed(NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "the time range to read is invalid"));
    return false;
  }
  // A start at or past the end gives an empty window, not an error: 3 s in a 2 s asset becomes
  // zero length at 3 s.
  window = end > window.start ? CMTimeRangeFromTimeToTime(window.start, end) : CMTimeRange{window.start, kCMTimeZero};
  for (const auto& output : outputs())
    if (auto failure = output->prepare(window)) {
      outputFailed(*failure);
      return false;
    }
  std::lock_guard lock(mutex_);
  status_ = AVAssetReaderStatus::Reading;
  // Without outputs nothing would ever report an end, so the read is complete at once.
  if (outputs_.empty()) status_ = AVAssetReaderStatus::Completed;
  return true;
}

void AVAssetReader::cancelReading() {
  std::lock_guard lock(mutex_);
  // A read that has completed or failed keeps its result.
  if (status_ == AVAssetReaderStatus::Unknown || status_ == AVAssetReaderStatus::Reading)
    status_ = AVAssetReaderStatus::Cancelled;
}

AVAssetReaderStatus AVAssetReader::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::optional<NSError> AVAssetReader::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void AVAssetReader::outputEnded(const AVAssetReaderOutput&) {
  std::lock_guard lock(mutex_);
  // An output reports its end once, guarded by its own ended_ flag, so with two outputs the second
  // report completes the read. A cancelled or failed read stays as it is.
  if (++ended_ >= outputs_.size() && status_ == AVAssetReaderStatus::Reading) status_ = AVAssetReaderStatus::Completed;
}

void AVAssetReader::outputFailed(const NSError& error) {
  std::lock_guard lock(mutex_);
  // The first failure is the one kept, and one that arrives after a cancel is dropped.
  if (status_ == AVAssetReaderStatus::Cancelled || status_ == AVAssetReaderStatus::Failed) return;
  status_ = AVAssetReaderStatus::Failed;
  error_ = error;
}

std::shared_ptr<CMSampleBuffer> AVAssetReaderOutput::copyNextSampleBuffer() {
  // Holds the reader for the whole call; null when the output was not added or its reader is gone.
  auto reader = reader_.lock();
  if (!reader || ended_ || reader->status() != AVAssetReaderStatus::Reading) return nullptr;
  std::optional<NSError> error;
  auto sample = produce(error);
  // Checked before the sample, so that a failure is not taken for a normal end.
  if (error) {
    ended_ = true;
    reader->outputFailed(*error);
    return nullptr;
  }
  if (!sample) {
    ended_ = true;
    reader->outputEnded(*this);
  }
  return sample;
}
