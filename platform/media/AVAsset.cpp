/*
 * Finds tracks by media type or id in the list tracks() returns by value, so matches can be moved
 * out.
 */
#include "platform/media/AVAsset.h"

std::vector<AVAssetTrack> AVAsset::tracksWithMediaType(const std::string& mediaType) const {
  std::vector<AVAssetTrack> out;
  for (auto& track : tracks())
    if (track.mediaType == mediaType) out.push_back(std::move(track));
  return out;
}

AVAssetTrack AVAsset::trackWithTrackID(int64_t trackID) const {
  for (auto& track : tracks())
    if (track.trackID == trackID) return track;
  return {};
}
