#pragma once
// One media source for an AVPlayer: a sound at a file URL or an http(s) URL, or an asset of
// the media engine (a file or a composition, with pictures and an audio mix). It loads as
// soon as it is made: a remote source is downloaded, a sound decoded and an asset loaded on
// a serial queue, in the order items are made; the results are applied on the main queue,
// where its key-value observers are told ("status", "loadedTimeRanges",
// "playbackBufferEmpty", "playbackLikelyToKeepUp"; "audioMix" when the mix is replaced).
// Main thread only, apart from its construction. Shared by its player and observers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/media/AVMutableAudioMix.h"
#include "platform/media/CMTime.h"
#include "platform/media/KeyValueObservers.h"
#include "platform/runtime/NSObject.h"

class AVAsset;
class AVPlayer;
class AVPlayerItemVideoOutput;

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
  // Null for a null asset. It fails when the asset cannot be read or is not playable.
  static std::shared_ptr<AVPlayerItem> playerItemWithAsset(std::shared_ptr<AVAsset> asset);

  const std::string& URL() const { return url_; }
  const std::shared_ptr<AVAsset>& asset() const { return asset_; }
  // How the asset's audio tracks are mixed; replaceable while playing (copied).
  const std::shared_ptr<const AVMutableAudioMix>& audioMix() const { return audioMix_; }
  void setAudioMix(const std::shared_ptr<const AVMutableAudioMix>& mix);
  const std::string& audioTimePitchAlgorithm() const { return pitchAlgorithm_; }
  void setAudioTimePitchAlgorithm(std::string algorithm) { pitchAlgorithm_ = std::move(algorithm); }
  // Video outputs pull the item's pictures at its time.
  void addOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output);
  void removeOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output);
  const std::vector<std::shared_ptr<AVPlayerItemVideoOutput>>& outputs() const { return outputs_; }
  // Seconds into the item at a clock time, as the player playing it moves (0 when no
  // player plays it).
  double timeAtHostTime(double hostTime) const;
  // The rate at which the item's time moves now (0 when paused or not playing).
  double timebaseRate() const { return timebase_.rate; }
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
  explicit AVPlayerItem(std::shared_ptr<AVAsset> asset);

 private:
  friend class AVPlayer;
  struct Loaded;
  struct Timebase {
    double position = 0, anchor = 0, rate = 0;
  };
  void load();
  void apply(const Loaded& loaded);
  void notify(const std::string& keyPath);
  // The player's anchor of the item's time; outputs waiting for new pictures hear of it.
  void setTimebase(const Timebase& timebase);

  // set in the constructor
  const std::string url_;
  const std::shared_ptr<AVAsset> asset_;
  // main queue only
  AVPlayerItemStatus status_ = AVPlayerItemStatus::Unknown;
  std::optional<NSError> error_;
  double duration_ = 0;
  std::vector<CMTimeRange> loaded_;
  bool bufferEmpty_ = true, bufferFull_ = false, likelyToKeepUp_ = false;
  std::shared_ptr<const AVMutableAudioMix> audioMix_;
  std::string pitchAlgorithm_ = AVAudioTimePitchAlgorithmTimeDomain;
  std::vector<std::shared_ptr<AVPlayerItemVideoOutput>> outputs_;
  Timebase timebase_;
  KeyValueObservers observers_;
};
