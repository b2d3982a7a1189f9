/*
 * Keeps one now-playing record for the whole process and passes each change on to the device's
 * lock screen as JSON. Readers get a copy taken under the mutex. The setter stores the record
 * under the same mutex but calls RemoteControl only after releasing it, so that call cannot
 * deadlock by reading the record back.
 */
#include "platform/media/MPNowPlayingInfoCenter.h"

#include <nlohmann/json.hpp>

#include "platform/device/RemoteControl.h"

nlohmann::json MPNowPlayingInfo::toJSON() const {
  // Starts as an object so that info with no field set gives {} and stays distinct from the null
  // that means cleared.
  nlohmann::json out = nlohmann::json::object();
  if (title) out[MPMediaItemPropertyTitle] = *title;
  if (albumTitle) out[MPMediaItemPropertyAlbumTitle] = *albumTitle;
  if (artist) out[MPMediaItemPropertyArtist] = *artist;
  if (artwork) out[MPMediaItemPropertyArtwork] = {{"width", artwork->width}, {"height", artwork->height}};
  if (playbackDuration) out[MPMediaItemPropertyPlaybackDuration] = *playbackDuration;
  if (elapsedPlaybackTime) out[MPNowPlayingInfoPropertyElapsedPlaybackTime] = *elapsedPlaybackTime;
  if (playbackRate) out[MPNowPlayingInfoPropertyPlaybackRate] = *playbackRate;
  return out;
}

MPNowPlayingInfoCenter& MPNowPlayingInfoCenter::defaultCenter() {
  static MPNowPlayingInfoCenter center;
  return center;
}

std::optional<MPNowPlayingInfo> MPNowPlayingInfoCenter::nowPlayingInfo() const {
  std::lock_guard lock(mutex_);
  return info_;
}

void MPNowPlayingInfoCenter::setNowPlayingInfo(std::optional<MPNowPlayingInfo> info) {
  // Must come before the move into info_ below, which empties the argument.
  nlohmann::json shown = info ? info->toJSON() : nlohmann::json();
  {
    std::lock_guard lock(mutex_);
    info_ = std::move(info);
  }
  RemoteControl::current().setNowPlaying(std::move(shown));
}
