#pragma once
// One media source for an AVPlayer: a file URL or an http(s) URL. It loads as soon as it
// is made: a remote source is downloaded and every source is decoded on a serial queue, in the order items
// are made;
// the results are applied on the main queue, where its key-value observers are told
// ("status", "loadedTimeRanges", "playbackBufferEmpty", "playbackLikelyToKeepUp").
// Main thread only, apart from its construction. Shared by its player and observers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/media/CMTime.h"
#include "platform/runtime/NSObject.h"

inline constexpr const char* AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
inline constexpr int64_t NSURLErrorCannotConnectToHost = -1004;
inline constexpr int64_t NSURLErrorBadServerResponse = -1011;
inline constexpr int64_t NSURLErrorTimedOut = -1001;
inline constexpr int64_t NSURLErrorDataLengthExceedsMaximum = -1103;

enum class AVPlayerItemStatus : int64_t { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

class AVPlayerItem : public NSObject {
 public:
  using Observer = std::function<void(const std::string& keyPath)>;

  // Null when the URL is neither "file://" nor http(s); the load starts at once.
  static std::shared_ptr<AVPlayerItem> playerItemWithURL(const std::string& url);

  const std::string& URL() const { return url_; }
  AVPlayerItemStatus status() const { return status_; }
  const std::optional<NSError>& error() const { return error_; }
  double duration() const { return duration_; }  // seconds; 0 until ready
  const std::vector<CMTimeRange>& loadedTimeRanges() const { return loaded_; }
  bool isPlaybackBufferEmpty() const { return bufferEmpty_; }
  bool isPlaybackBufferFull() const { return bufferFull_; }
  bool isPlaybackLikelyToKeepUp() const { return likelyToKeepUp_; }

  // Observers run on the main queue after the change, in the order they were added.
  void addObserver(const void* owner, const std::string& keyPath, Observer block);
  void removeObserver(const void* owner, const std::string& keyPath);
  void removeObserver(const void* owner);

  explicit AVPlayerItem(std::string url) : url_(std::move(url)) {}

 private:
  struct Loaded;
  void load();
  void apply(const Loaded& loaded);
  void notify(const std::string& keyPath);

  // set in the constructor
  const std::string url_;
  // main queue only
  AVPlayerItemStatus status_ = AVPlayerItemStatus::Unknown;
  std::optional<NSError> error_;
  double duration_ = 0;
  std::vector<CMTimeRange> loaded_;
  bool bufferEmpty_ = true, bufferFull_ = false, likelyToKeepUp_ = false;
  struct Registration {
    const void* owner;
    std::string keyPath;
    std::shared_ptr<Observer> block;
  };
  std::vector<Registration> observers_;
};
