#pragma once
// The system's now-playing information (lock screen and control centre): the app sets it,
// the device's lock screen shows it (RemoteControl::nowPlaying, under the keys below), and
// tests read it back. Any thread.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

inline constexpr const char* MPMediaItemPropertyTitle = "title";
inline constexpr const char* MPMediaItemPropertyAlbumTitle = "albumTitle";
inline constexpr const char* MPMediaItemPropertyArtist = "artist";
inline constexpr const char* MPMediaItemPropertyArtwork = "artwork";
inline constexpr const char* MPMediaItemPropertyPlaybackDuration = "playbackDuration";
inline constexpr const char* MPNowPlayingInfoPropertyElapsedPlaybackTime = "elapsedPlaybackTime";
inline constexpr const char* MPNowPlayingInfoPropertyPlaybackRate = "playbackRate";

// The artwork made from a cover image: its size in pixels.
struct MPMediaItemArtwork {
  int64_t width = 0, height = 0;
};

struct MPNowPlayingInfo {
  std::optional<std::string> title, albumTitle, artist;
  std::optional<MPMediaItemArtwork> artwork;
  std::optional<double> playbackDuration, elapsedPlaybackTime, playbackRate;

  // The lock screen's view: the set keys only; artwork as {"width", "height"}.
  nlohmann::json toJSON() const;
};

class MPNowPlayingInfoCenter {
 public:
  static MPNowPlayingInfoCenter& defaultCenter();

  std::optional<MPNowPlayingInfo> nowPlayingInfo() const;
  // Nothing (std::nullopt) clears what the lock screen shows.
  void setNowPlayingInfo(std::optional<MPNowPlayingInfo> info);

 private:
  mutable std::mutex mutex_;
  std::optional<MPNowPlayingInfo> info_;  // guarded by mutex_
};
