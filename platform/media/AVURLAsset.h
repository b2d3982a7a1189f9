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
#include "platform/media/AVMediaFormat.h"

inline constexpr const char* AVFoundationErrorDomain = "AVFoundationErrorDomain";
inline constexpr int64_t AVErrorUnknown = -11800;
inline constexpr int64_t AVErrorFileFormatNotRecognized = -11828;


// The platform's metadata format identifiers.
inline constexpr const char* AVMetadataFormatiTunesMetadata = "com.apple.itunes";
inline constexpr const char* AVMetadataFormatID3Metadata = "org.id3";
inline constexpr const char* AVMetadataFormatVorbisComment = "org.xiph.vorbis-comment";
inline constexpr const char* AVMetadataFormatQuickTimeUserData = "com.apple.quicktime.udta";

enum class AVKeyValueStatus : int64_t { Unknown = 0, Loading = 1, Loaded = 2, Failed = 3, Cancelled = 4 };

struct AVMetadataItem {
  std::string key;        // the container's own key
  std::string commonKey;  // "title", "artist", ...; empty when the key has no common meaning
  std::string stringValue;
};

// (a b; c d) as the platform's affine transforms: a point (x, y) maps to
// (a x + c y + tx, b x + d y + ty).
struct AVAffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const AVAffineTransform&) const = default;
};

struct AVAssetTrack {
  int64_t trackID = 0;
  std::string mediaType;  // AVMediaTypeVideo, AVMediaTypeAudio or the library's name
  double naturalWidth = 0, naturalHeight = 0;  // video: the coded picture, never rotated
  AVAffineTransform preferredTransform;         // video: from the display matrix
  double estimatedDataRate = 0;                 // bits per second; 0 when unknown
  float nominalFrameRate = 0;                   // video frames per second; 0 when unknown
  std::string codecName;                        // the library's name: "h264", "aac", ...
};

class AVURLAsset : public std::enable_shared_from_this<AVURLAsset> {
 public:
  // A "file://" URL or a plain path; nothing is read until a load.
  static std::shared_ptr<AVURLAsset> URLAssetWithURL(const std::string& url);

  // The asset's keys: "duration", "availableMetadataFormats", "tracks" (all load together).
  // The completion runs on a global queue once they have loaded or failed; the asset stays
  // alive until then.
  void loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> completion);
  // Loads on the calling thread; the error when the file cannot be read as media.
  std::optional<NSError> loadSynchronously();
  // Loaded, Failed (with `error` set when given) or Unknown (not loaded yet, or not a key).
  AVKeyValueStatus statusOfValueForKey(const std::string& key, NSError* error = nullptr) const;

  const std::string& path() const { return path_; }
  double duration() const;  // seconds
  std::vector<std::string> availableMetadataFormats() const;
  std::vector<AVMetadataItem> metadataForFormat(const std::string& format) const;
  const std::vector<AVAssetTrack>& tracks() const;
  std::vector<AVAssetTrack> tracksWithMediaType(const std::string& mediaType) const;

  explicit AVURLAsset(std::string path) : path_(std::move(path)) {}

 private:
  struct Loaded {
    double duration = 0;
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
