#pragma once
// Writes media samples into a new MP4 or QuickTime file through inputs added before writing
// starts: H.264 video (libx264, High profile, no frame reordering, the settings' average bit
// rate) and AAC sound. Inputs are fed from any thread, each by one thread at a time; an input
// more than a second ahead of another is not ready for more until that one catches up
// (MediaInterleaving). Status and error may be read from any thread. Shared by std::shared_ptr.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/media/AVMetadataItem.h"
#include "platform/media/CMTime.h"
#include "platform/media/MediaInterleaving.h"

class AVAssetWriterInput;
struct AVPacket;
struct AVFormatContext;

inline constexpr const char* AVFileTypeMPEG4 = "public.mpeg-4";
inline constexpr const char* AVFileTypeQuickTimeMovie = "com.apple.quicktime-movie";
inline constexpr const char* AVFileTypeAppleM4V = "com.apple.m4v-video";

enum class AVAssetWriterStatus : int64_t { Unknown = 0, Writing = 1, Completed = 2, Failed = 3, Cancelled = 4 };

class AVAssetWriter : public std::enable_shared_from_this<AVAssetWriter> {
 public:
  // A writer for a file that does not exist yet, in a folder that does; null with `error`
  // set for an unknown file type, a file already there or a missing folder.
  static std::shared_ptr<AVAssetWriter> assetWriterWithURL(const std::string& url, const std::string& fileType,
                                                           NSError* error = nullptr);
  ~AVAssetWriter();

  const std::string& path() const { return path_; }
  // Set before writing starts.
  bool shouldOptimizeForNetworkUse() const { return shouldOptimizeForNetworkUse_; }
  void setShouldOptimizeForNetworkUse(bool optimize) { shouldOptimizeForNetworkUse_ = optimize; }
  const std::vector<AVMetadataItem>& metadata() const { return metadata_; }
  void setMetadata(std::vector<AVMetadataItem> metadata) { metadata_ = std::move(metadata); }

  // Only before writing starts, for an input whose settings the writer can encode.
  bool canAddInput(const std::shared_ptr<AVAssetWriterInput>& input) const;
  void addInput(const std::shared_ptr<AVAssetWriterInput>& input);
  std::vector<std::shared_ptr<AVAssetWriterInput>> inputs() const;

  // Opens the encoders and the file; false with the status Failed and `error` set.
  bool startWriting();
  // Sample times are written relative to this time.
  void startSessionAtSourceTime(const CMTime& time);
  // Finishes every input and the file; the handler runs on a global queue afterwards.
  void finishWritingWithCompletionHandler(std::function<void()> handler);
  // Stops writing and deletes the unfinished file.
  void cancelWriting();
  AVAssetWriterStatus status() const;
  std::optional<NSError> error() const;

  AVAssetWriter(std::string path, std::string format);

 private:
  friend class AVAssetWriterInput;
  // From the inputs: whether samples may be written, the session's start, and their
  // encoded packets (false when the file refuses it: the writer has then failed).
  bool isWriting() const;
  CMTime sessionStart() const;
  bool writePacket(AVPacket* packet);
  void fail(const NSError& error);
  void closeFileLocked();
  MediaInterleaving& interleaving() { return interleaving_; }

  // set in the constructor
  const std::string path_;
  const std::string format_;  // the container library's name: "mp4" or "mov"
  // set before writing starts
  bool shouldOptimizeForNetworkUse_ = false;
  std::vector<AVMetadataItem> metadata_;
  std::vector<std::shared_ptr<AVAssetWriterInput>> inputs_;
  MediaInterleaving interleaving_{1.0};  // seconds; its own lock
  // guarded by mutex_
  mutable std::mutex mutex_;
  AVFormatContext* output_ = nullptr;
  bool fileOpen_ = false;
  CMTime sessionStart_ = kCMTimeZero;
  AVAssetWriterStatus status_ = AVAssetWriterStatus::Unknown;
  std::optional<NSError> error_;
};
