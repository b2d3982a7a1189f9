#pragma once
// A media file (audio or video) described by the container library: its duration, its
// container metadata by common key, and its tracks with natural size, display transform,
// data rate and frame rate. Made on any thread; values load once (synchronously, or on a
// global queue with loadValuesAsynchronouslyForKeys) and are then read-only, so any thread
// may read them after the load has finished. Shared by its users (std::shared_ptr).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVError.h"
#include "platform/media/AVMetadataItem.h"



// The platform's metadata format identifiers.
inline constexpr const char* AVMetadataFormatiTunesMetadata = "com.apple.itunes";
inline constexpr const char* AVMetadataFormatID3Metadata = "org.id3";
inline constexpr const char* AVMetadataFormatVorbisComment = "org.xiph.vorbis-comment";
inline constexpr const char* AVMetadataFormatQuickTimeUserData = "com.apple.quicktime.udta";

enum class AVKeyValueStatus : int64_t { Unknown = 0, Loading = 1, Loaded = 2, Failed = 3, Cancelled = 4 };


class AVURLAsset : public AVAsset {
 public:
  // A "file://" URL or a plain path; nothing is read until a load.
  static std::shared_ptr<AVURLAsset> URLAssetWithURL(const std::string& url);

  // The asset's keys: "duration", "availableMetadataFormats", "tracks", "playable" (all load
  // together).
  // The completion runs on a global queue once they have loaded or failed; the asset stays
  // alive until then.
  void loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> completion);
  // Loads on the calling thread; the error when the file cannot be read as media.
  std::optional<NSError> loadSynchronously() override;
  // Loaded, Failed (with `error` set when given) or Unknown (not loaded yet, or not a key).
  AVKeyValueStatus statusOfValueForKey(const std::string& key, NSError* error = nullptr) const;

  const std::string& path() const { return path_; }
  CMTime duration() const override;  // kCMTimeZero until loaded
  std::vector<AVAssetTrack> tracks() const override;
  bool isPlayable() const override;
  std::vector<std::string> availableMetadataFormats() const;
  std::vector<AVMetadataItem> metadataForFormat(const std::string& format) const;

  explicit AVURLAsset(std::string path) : path_(std::move(path)) {}

 private:
  struct Loaded {
    CMTime duration = kCMTimeZero;
    std::string metadataFormat;  // empty when the container has no metadata
    std::vector<AVMetadataItem> metadata;
    std::vector<AVAssetTrack> tracks;
  };
  static Result<Loaded> read(const std::string& path);

  // set in the constructor
  const std::string path_;
  // guarded by mutex_; written once by the load
  mutable std::mutex mutex_;
  std::optional<Result<Loaded>> loaded_;
};
