#pragma once
// Exports an asset (a media file or a composition) to a new MP4 or QuickTime file, encoded
// again at its preset's size: the highest quality keeps the picture's size, the sized presets
// fit it within their bounds. A video composition gives the picture's render size and how
// the tracks are drawn. The export runs on a global queue; its completion handler runs there
// when it ends, with `status` and `error` telling how. Configure on one thread, then start;
// status and error may be read from any thread. Shared by std::shared_ptr.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/graphics/CGGeometry.h"

class AVAsset;
class AVMutableVideoComposition;

inline constexpr const char* AVAssetExportPresetHighestQuality = "AVAssetExportPresetHighestQuality";
inline constexpr const char* AVAssetExportPreset640x480 = "AVAssetExportPreset640x480";
inline constexpr const char* AVAssetExportPreset960x540 = "AVAssetExportPreset960x540";

enum class AVAssetExportSessionStatus : int64_t {
  Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5
};

class AVAssetExportSession : public std::enable_shared_from_this<AVAssetExportSession> {
 public:
  // Null for a missing asset or a preset this layer does not know.
  static std::shared_ptr<AVAssetExportSession> exportSessionWithAsset(std::shared_ptr<AVAsset> asset,
                                                                      const std::string& presetName);
  static std::vector<std::string> allExportPresets();
  AVAssetExportSession(std::shared_ptr<AVAsset> asset, std::string presetName);

  const std::string& presetName() const { return presetName_; }
  // MPEG-4 and QuickTime movies.
  std::vector<std::string> supportedFileTypes() const;
  const std::string& outputURL() const { return outputURL_; }
  void setOutputURL(std::string url) { outputURL_ = std::move(url); }
  const std::string& outputFileType() const { return outputFileType_; }
  void setOutputFileType(std::string type) { outputFileType_ = std::move(type); }
  bool shouldOptimizeForNetworkUse() const { return shouldOptimizeForNetworkUse_; }
  void setShouldOptimizeForNetworkUse(bool optimize) { shouldOptimizeForNetworkUse_ = optimize; }
  std::shared_ptr<const AVMutableVideoComposition> videoComposition() const { return videoComposition_; }
  void setVideoComposition(const std::shared_ptr<const AVMutableVideoComposition>& composition);  // copied

  // The picture size written for a picture of `size` under the preset (even sides).
  static CGSize outputSizeForPreset(const std::string& presetName, CGSize size);

  // Starts once; a failed or cancelled export leaves no file. The handler runs on a global
  // queue after the status has its final value.
  void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);
  // Ends a waiting or running export as cancelled.
  void cancelExport();
  AVAssetExportSessionStatus status() const;
  std::optional<NSError> error() const;

 private:
  // The blocking export on the global queue; the error when it failed.
  std::optional<NSError> run();
  void finish(AVAssetExportSessionStatus status, std::optional<NSError> error);

  // set before the export starts
  const std::shared_ptr<AVAsset> asset_;
  const std::string presetName_;
  std::string outputURL_;
  std::string outputFileType_;
  bool shouldOptimizeForNetworkUse_ = false;
  std::shared_ptr<const AVMutableVideoComposition> videoComposition_;
  std::function<void()> handler_;
  // any thread
  std::atomic<bool> cancelled_{false};
  // guarded by mutex_
  mutable std::mutex mutex_;
  AVAssetExportSessionStatus status_ = AVAssetExportSessionStatus::Unknown;
  std::optional<NSError> error_;
};
