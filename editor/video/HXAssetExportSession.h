#pragma once
// Writes an asset to a file by reading its decoded samples and encoding them again, with
// encoder settings of its own choice (by preset) where the caller gives none, an optional
// video composition and audio mix, and frames the delegate may draw itself. Sound and
// pictures are pumped on two serial queues of the session's own; progress and completion
// come on the main thread; `status` and `error` describe the finished export inside the
// completion handler. Configure and start on the main thread; shared by std::shared_ptr.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/media/AVMetadataItem.h"
#include "platform/media/AVOutputSettings.h"
#include "platform/media/CMTime.h"

class AVAsset;
class AVAssetReader;
class AVAssetReaderOutput;
class AVAssetWriter;
class AVAssetWriterInput;
class AVAssetWriterInputPixelBufferAdaptor;
class AVMutableVideoComposition;
struct AVMutableAudioMix;
class DispatchGroup;
class DispatchQueue;
class HXAssetExportSessionDelegate;

// The export's outcome as `status` reads it.
enum class HXAssetExportSessionStatus : int64_t {
  Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5
};

class HXAssetExportSession : public std::enable_shared_from_this<HXAssetExportSession> {
 public:
  static std::shared_ptr<HXAssetExportSession> exportSessionWithAsset(std::shared_ptr<AVAsset> asset, uint64_t preset);
  HXAssetExportSession(std::shared_ptr<AVAsset> asset, uint64_t preset);
  ~HXAssetExportSession();

  const std::shared_ptr<AVAsset>& asset() const { return asset_; }
  uint64_t preset() const { return preset_; }
  std::shared_ptr<HXAssetExportSessionDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXAssetExportSessionDelegate>& delegate) { delegate_ = delegate; }
  std::shared_ptr<const AVMutableVideoComposition> videoComposition() const { return videoComposition_; }
  void setVideoComposition(const std::shared_ptr<const AVMutableVideoComposition>& composition);  // copied
  std::shared_ptr<const AVMutableAudioMix> audioMix() const { return audioMix_; }
  void setAudioMix(const std::shared_ptr<const AVMutableAudioMix>& mix);  // copied
  const std::string& outputFileType() const { return outputFileType_; }
  void setOutputFileType(std::string type) { outputFileType_ = std::move(type); }
  const std::string& outputURL() const { return outputURL_; }
  void setOutputURL(std::string url) { outputURL_ = std::move(url); }
  const std::optional<AVPixelBufferAttributes>& videoOutputSettings() const { return videoOutputSettings_; }
  void setVideoOutputSettings(std::optional<AVPixelBufferAttributes> settings) { videoOutputSettings_ = std::move(settings); }
  const std::optional<AVVideoSettings>& videoSettings() const { return videoSettings_; }
  void setVideoSettings(std::optional<AVVideoSettings> settings) { videoSettings_ = std::move(settings); }
  const std::optional<AVAudioSettings>& audioSettings() const { return audioSettings_; }
  void setAudioSettings(std::optional<AVAudioSettings> settings) { audioSettings_ = std::move(settings); }
  CMTimeRange timeRange() const { return timeRange_; }
  void setTimeRange(const CMTimeRange& range) { timeRange_ = range; }
  bool shouldOptimizeForNetworkUse() const { return shouldOptimizeForNetworkUse_; }
  void setShouldOptimizeForNetworkUse(bool optimize) { shouldOptimizeForNetworkUse_ = optimize; }
  const std::vector<AVMetadataItem>& metadata() const { return metadata_; }
  void setMetadata(std::vector<AVMetadataItem> metadata) { metadata_ = std::move(metadata); }
  // Called on the main thread after every change of `progress` (the key "progress").
  void setProgressObserver(std::function<void(float)> observer) { progressObserver_ = std::move(observer); }

  float progress() const;
  bool cancelled() const { return cancelled_.load(); }
  HXAssetExportSessionStatus status() const;
  // The stored error, else the writer's, else the reader's.
  std::optional<NSError> error() const;
  float estimatedExportSize() const;  // kilobytes of 1000 bytes
  CGSize inputBufferSize() const { return inputBufferSize_; }
  int videoOrientation() const { return videoOrientation_; }

  // Starts the export; the handler (required) runs on the main thread when it ends, or at
  // once after an early failure.
  void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);
  // Stops the export; it completes cancelled and leaves no file. From the session's own
  // queues the cancel happens on another queue instead of waiting on itself.
  void cancelExport();
  void reset();

  // The composition that turns a rotated video upright, with the frame duration of the
  // settings' rate (or the track's); none for an upright video.
  std::shared_ptr<AVMutableVideoComposition> buildDefaultVideoComposition();
  std::shared_ptr<AVMutableVideoComposition> fixedCompositionWithAsset(const AVAsset& asset);
  // The preset's encoder settings for a picture size.
  static AVVideoSettings defaultVideoSettings(uint64_t preset, CGSize size);
  static AVAudioSettings defaultAudioSettings();

 private:
  enum class Pump { Audio, Video };
  void setUpAudio();
  void setUpVideo();
  void startPump(Pump pump);
  void runPump(Pump pump);
  void markInputComplete(const std::shared_ptr<AVAssetWriterInput>& input);
  void closeGroupEntry(Pump pump);
  void updateProgress(const CMTime& written);
  void setProgressOnMain(float progress);
  void finishExport();
  void complete();
  void failEarly(const NSError& error);
  void cancelNow();

  // set in the constructor
  const std::shared_ptr<AVAsset> asset_;
  const uint64_t preset_;
  const int videoOrientation_;
  const std::shared_ptr<DispatchQueue> audioQueue_, videoQueue_;
  const std::unique_ptr<DispatchGroup> group_;
  // settings: the main thread, before a start
  std::weak_ptr<HXAssetExportSessionDelegate> delegate_;
  std::shared_ptr<const AVMutableVideoComposition> videoComposition_;
  std::shared_ptr<const AVMutableAudioMix> audioMix_;
  std::string outputFileType_, outputURL_;
  std::optional<AVPixelBufferAttributes> videoOutputSettings_;
  std::optional<AVVideoSettings> videoSettings_;
  std::optional<AVAudioSettings> audioSettings_;
  CMTimeRange timeRange_{kCMTimeZero, kCMTimePositiveInfinity};
  bool shouldOptimizeForNetworkUse_ = false;
  std::vector<AVMetadataItem> metadata_;
  std::function<void(float)> progressObserver_;
  // one export: made on the main thread as it starts, then read by the pumps
  std::shared_ptr<AVAssetReader> reader_;
  std::shared_ptr<AVAssetReaderOutput> audioOutput_, videoOutput_;
  std::shared_ptr<AVAssetWriter> writer_;
  std::shared_ptr<AVAssetWriterInput> audioInput_, videoInput_;
  std::shared_ptr<AVAssetWriterInputPixelBufferAdaptor> adaptor_;
  std::function<void()> handler_;
  double duration_ = 0;  // seconds, for progress
  CGSize inputBufferSize_;
  std::atomic<bool> cancelled_{false};
  // each pump's flag: its queue only (the cancel reaches it there)
  bool audioEntryOpen_ = false, videoEntryOpen_ = false;
  // the video queue only: cleared once the delegate answers that it does not draw frames
  bool delegateDraws_ = true;
  // guarded by mutex_: read from any thread
  mutable std::mutex mutex_;
  float progress_ = 0;
  std::optional<NSError> error_;
  std::optional<HXAssetExportSessionStatus> outcome_;  // set when the session decides over the writer
};
