/*
 * Re-encodes an asset into a new movie file by pumping decoded samples from a reader to a writer.
 * The start call claims the session under the lock and queues run on a global queue; run checks
 * the settings, builds a lane for picture and one for sound as the asset has them, feeds samples
 * in time order and waits for the writer to finish. The outcome goes to finish, which removes an
 * incomplete file, publishes the status and calls the handler. Settings are read without the lock,
 * so they must not change once the export has started.
 */
#include "platform/media/AVAssetExportSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/CVPixelBuffer.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/AVAssetReaderAudioMixOutput.h"
#include "platform/media/AVAssetReaderTrackOutput.h"
#include "platform/media/AVAssetReaderVideoCompositionOutput.h"
#include "platform/media/AVAssetWriter.h"
#include "platform/media/AVAssetWriterInput.h"
#include "platform/media/AVError.h"
#include "platform/media/AVMutableVideoComposition.h"
#include "platform/media/AVOutputSettings.h"
#include "platform/media/CMSampleBuffer.h"
#include "platform/media/MediaFileURL.h"
#include "platform/media/MediaMemory.h"

namespace {
struct PresetBounds {
  double longSide = 0, shortSide = 0;  // 0: the picture's own size
};

// No value means an unknown preset, while zero bounds mean a known one without a size limit;
// exportSessionWithAsset relies on the difference.
std::optional<PresetBounds> boundsOf(const std::string& preset) {
  if (preset == AVAssetExportPresetHighestQuality) return PresetBounds{};
  if (preset == AVAssetExportPreset960x540) return PresetBounds{960, 540};
  if (preset == AVAssetExportPreset640x480) return PresetBounds{640, 480};
  return std::nullopt;
}

// Rounds down to an even side of at least 2, as 4:2:0 video halves the chroma in both directions:
// 427 gives 426, and 1 gives 2.
int even(double side) { return std::max(2, int(side) - int(side) % 2); }

// One track pumped from the reader into the writer, its next sample held back until it is
// the earliest.
struct Lane {
  std::shared_ptr<AVAssetReaderOutput> output;
  std::shared_ptr<AVAssetWriterInput> input;
  std::shared_ptr<CMSampleBuffer> pending;
  // Set once the output has returned no sample, so that it isn't asked again.
  bool done = false;
};

AVAudioSettings decodedSound() {
  AVAudioSettings pcm;
  pcm.formatID = kAudioFormatLinearPCMID;
  pcm.sampleRate = 44100;
  pcm.numberOfChannels = 2;
  return pcm;
}

// Rate and channel count match decodedSound, so the sound needs no resampling or remixing between
// reader and writer.
AVAudioSettings encodedSound() {
  AVAudioSettings aac;
  aac.formatID = kAudioFormatMPEG4AACID;
  aac.channelLayoutTag = kAudioChannelLayoutTag_Stereo;
  aac.numberOfChannels = 2;
  aac.sampleRate = 44100;
  aac.encoderBitRate = 128000;
  return aac;
}

AVVideoSettings encodedPicture(CGSize size) {
  AVVideoSettings settings;
  settings.width = int(size.width);
  settings.height = int(size.height);
  settings.scalingMode = AVVideoScalingModeResizeAspectFill;
  // At 960x540 the rate below comes to 1,555,200 bit/s; 320x240 would give 230,400 and is raised
  // to 500,000.
  AVVideoCompressionProperties properties;
  // About a tenth of a bit per pixel at 30 frames a second, never below 500 kbit/s.
  properties.averageBitRate = std::max<int64_t>(500000, int64_t(size.width * size.height * 3));
  properties.profileLevel = AVVideoProfileLevelH264HighAutoLevel;
  properties.allowFrameReordering = false;
  settings.compressionProperties = properties;
  return settings;
}
}  // namespace

std::shared_ptr<AVAssetExportSession> AVAssetExportSession::exportSessionWithAsset(std::shared_ptr<AVAsset> asset,
                                                                                   const std::string& presetName) {
  if (!asset || !boundsOf(presetName)) return nullptr;
  return std::make_shared<AVAssetExportSession>(std::move(asset), presetName);
}

std::vector<std::string> AVAssetExportSession::allExportPresets() {
  return {AVAssetExportPresetHighestQuality, AVAssetExportPreset640x480, AVAssetExportPreset960x540};
}

AVAssetExportSession::AVAssetExportSession(std::shared_ptr<AVAsset> asset, std::string presetName)
    : asset_(std::move(asset)), presetName_(std::move(presetName)) {}

std::vector<std::string> AVAssetExportSession::supportedFileTypes() const {
  return {AVFileTypeMPEG4, AVFileTypeQuickTimeMovie};
}

void AVAssetExportSession::setVideoComposition(const std::shared_ptr<const AVMutableVideoComposition>& composition) {
  // A private copy, so later edits to the caller's composition don't reach a running export.
  videoComposition_ = composition ? std::make_shared<const AVMutableVideoComposition>(*composition) : nullptr;
}

CGSize AVAssetExportSession::outputSizeForPreset(const std::string& presetName, CGSize size) {
  const auto bounds = boundsOf(presetName).value_or(PresetBounds{});
  double w = size.width, h = size.height;
  if (bounds.longSide > 0 && w > 0 && h > 0) {
    const bool landscape = w >= h;
    const double maxW = landscape ? bounds.longSide : bounds.shortSide;
    const double maxH = landscape ? bounds.shortSide : bounds.longSide;
    // 1920x1080 under 640x480 has the factors 0.333 and 0.444, and the smaller gives 640x360. A
    // 1080x1920 picture swaps the bounds and gives 360x640.
    const double factor = std::min({1.0, maxW / w, maxH / h});  // fitted, never enlarged
    w *= factor, h *= factor;
  }
  return CGSizeMake(even(std::lround(w)), even(std::lround(h)));
}

AVAssetExportSessionStatus AVAssetExportSession::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::optional<NSError> AVAssetExportSession::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// Just raises a flag, which run tests before each sample, so a running export ends a little later
// and on its own queue.
void AVAssetExportSession::cancelExport() { cancelled_ = true; }

void AVAssetExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler) {
  {
    std::lock_guard lock(mutex_);
    // A second call returns here, and its handler is dropped without being called.
    if (status_ != AVAssetExportSessionStatus::Unknown) return;  // one export per session
    status_ = AVAssetExportSessionStatus::Waiting;
  }
  handler_ = std::move(handler);
  // The block owns a reference, so the session lives until its export ends even if the caller lets
  // go of it.
  DispatchQueue::global()->async([self = shared_from_this()] {
    {
      std::lock_guard lock(self->mutex_);
      self->status_ = AVAssetExportSessionStatus::Exporting;
    }
    auto error = self->run();
    MediaMemoryReleaseFreedFrames();  // the reader and writer are gone
    // Tested before the error: a cancel that arrives once the file is written still ends as
    // Cancelled, and finish deletes that file.
    if (self->cancelled_) return self->finish(AVAssetExportSessionStatus::Cancelled, std::nullopt);
    self->finish(error ? AVAssetExportSessionStatus::Failed : AVAssetExportSessionStatus::Completed, error);
  });
}

void AVAssetExportSession::finish(AVAssetExportSessionStatus status, std::optional<NSError> error) {
  if (status != AVAssetExportSessionStatus::Completed) std::remove(pathOfFileURL(outputURL_).c_str());
  {
    std::lock_guard lock(mutex_);
    status_ = status;
    error_ = std::move(error);
  }
  // Called outside the lock, since a handler that reads status() would otherwise lock mutex_
  // twice. Moving it out first means that whatever it captured, perhaps this session, is released
  // after the call.
  auto handler = std::move(handler_);
  handler_ = nullptr;
  if (handler) handler();
}

std::optional<NSError> AVAssetExportSession::run() {
  if (outputURL_.empty()) return NSError::make(AVFoundationErrorDomain, AVErrorOutputURLNotSet, "Output URL not set");
  const auto types = supportedFileTypes();
  if (std::find(types.begin(), types.end(), outputFileType_) == types.end())
    return NSError::make(AVFoundationErrorDomain, AVErrorFileFormatNotRecognized, "unsupported output file type");
  NSError failure;
  auto reader = AVAssetReader::assetReaderWithAsset(asset_, &failure);
  if (!reader) return failure;
  auto writer = AVAssetWriter::assetWriterWithURL(outputURL_, outputFileType_, &failure);
  if (!writer) return failure;
  writer->setShouldOptimizeForNetworkUse(shouldOptimizeForNetworkUse_);

  std::vector<Lane> lanes;
  const auto videoTracks = asset_->tracksWithMediaType(AVMediaTypeVideo);
  if (!videoTracks.empty()) {
    AVPixelBufferAttributes decoding;
    decoding.pixelFormatType = kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange;
    Lane lane;
    CGSize size = videoTracks.front().naturalSize();
    if (videoComposition_) {
      auto composed =
          AVAssetReaderVideoCompositionOutput::assetReaderVideoCompositionOutputWithVideoTracks(videoTracks, decoding);
      composed->setVideoComposition(videoComposition_);
      lane.output = composed;
      size = videoComposition_->renderSize();
    } else {
      // Without a composition just the first video track is exported.
      lane.output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(videoTracks.front(), decoding);
    }
    lane.input = AVAssetWriterInput::assetWriterInputWithVideoSettings(encodedPicture(outputSizeForPreset(presetName_, size)));
    lanes.push_back(lane);
  }
  const auto audioTracks = asset_->tracksWithMediaType(AVMediaTypeAudio);
  if (!audioTracks.empty()) {
    Lane lane;
    // All audio tracks are mixed into this one output, so the file gets a single sound track.
    lane.output = AVAssetReaderAudioMixOutput::assetReaderAudioMixOutputWithAudioTracks(audioTracks, decodedSound());
    lane.input = AVAssetWriterInput::assetWriterInputWithAudioSettings(encodedSound());
    lanes.push_back(lane);
  }
  if (lanes.empty()) return NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "the asset has no media to export");
  for (auto& lane : lanes) {
    if (!reader->canAddOutput(lane.output) || !writer->canAddInput(lane.input))
      return NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "cannot export this track");
    reader->addOutput(lane.output);
    writer->addInput(lane.input);
  }
  if (!reader->startReading()) return reader->error().value_or(NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "cannot read"));
  if (!writer->startWriting()) {
    // The reader is already running by now, so it is stopped before leaving.
    reader->cancelReading();
    return writer->error().value_or(NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "cannot write"));
  }
  writer->startSessionAtSourceTime(kCMTimeZero);

  // Samples go to the writer in time order across the tracks, so the file interleaves them.
  while (!cancelled_) {
    // Each pass refills empty lanes and sends the earliest sample. With video at 0 and 33 ms and
    // sound at 0, 23 and 46 ms, the order is video 0, sound 0, sound 23, video 33; a tie goes to
    // the lane added first because the comparison is strict.
    Lane* earliest = nullptr;
    for (auto& lane : lanes) {
      if (!lane.done && !lane.pending) {
        lane.pending = lane.output->copyNextSampleBuffer();
        if (!lane.pending) {
          lane.done = true;
          // Tells the writer to expect nothing more on this track while the other one may go on.
          lane.input->markAsFinished();
        }
      }
      if (lane.pending && (!earliest || CMTimeCompare(lane.pending->presentationTimeStamp,
                                                      earliest->pending->presentationTimeStamp) < 0))
        earliest = &lane;
    }
    if (!earliest) break;
    auto sample = std::move(earliest->pending);
    earliest->pending = nullptr;
    // The reason for a refused sample is picked up from the writer after the loop.
    if (!earliest->input->appendSampleBuffer(*sample)) break;
  }
  // A lane also ends when its output returns no sample because the reader failed, so the states
  // are needed to tell a complete export from a broken one.
  if (cancelled_ || reader->status() == AVAssetReaderStatus::Failed || writer->status() != AVAssetWriterStatus::Writing) {
    reader->cancelReading();
    writer->cancelWriting();
    if (cancelled_) return std::nullopt;
    if (auto e = writer->error()) return e;
    return reader->error().value_or(NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "the export stopped"));
  }
  // Blocks until the writer reports the end, which keeps the captured reference valid and lets the
  // final writer status be read.
  std::promise<void> written;
  writer->finishWritingWithCompletionHandler([&written] { written.set_value(); });
  written.get_future().wait();
  if (writer->status() != AVAssetWriterStatus::Completed)
    return writer->error().value_or(NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "cannot finish the file"));
  return std::nullopt;
}
