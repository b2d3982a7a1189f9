/*
 * Keeps the composition's tracks in one list under mutex_ and answers duration, track and
 * playability queries from it. Those queries and scaling work on a copy of the list, so mutex_ is
 * free again while each track takes its own lock. Edits to a track returned by
 * addMutableTrackWithMediaType therefore show up in the next query without being registered here.
 */
#include "platform/media/AVMutableComposition.h"

#include <algorithm>

std::shared_ptr<AVMutableComposition> AVMutableComposition::composition() {
  return std::make_shared<AVMutableComposition>();
}

std::shared_ptr<AVMutableCompositionTrack> AVMutableComposition::addMutableTrackWithMediaType(
    const std::string& mediaType, int64_t preferredTrackID) {
  std::lock_guard lock(mutex_);
  // The next id is one above the highest in use, so holes are not refilled: with 100 and 200
  // taken, a preferred 0 gives 201. Ids start at 1, so 0 can't match an existing track below.
  int64_t next = 1;
  for (const auto& track : tracks_) {
    if (track->trackID() == preferredTrackID) return nullptr;
    next = std::max(next, track->trackID() + 1);
  }
  auto track = std::make_shared<AVMutableCompositionTrack>(
      preferredTrackID > 0 ? preferredTrackID : next, mediaType);
  tracks_.push_back(track);
  return track;
}

void AVMutableComposition::removeTrack(const std::shared_ptr<AVMutableCompositionTrack>& track) {
  std::lock_guard lock(mutex_);
  tracks_.erase(std::remove(tracks_.begin(), tracks_.end(), track), tracks_.end());
}

std::shared_ptr<AVMutableCompositionTrack> AVMutableComposition::mutableTrackWithTrackID(int64_t trackID) const {
  std::lock_guard lock(mutex_);
  for (const auto& track : tracks_)
    if (track->trackID() == trackID) return track;
  return nullptr;
}

std::vector<std::shared_ptr<AVMutableCompositionTrack>> AVMutableComposition::mutableTracks() const {
  std::lock_guard lock(mutex_);
  return tracks_;
}

void AVMutableComposition::scaleTimeRange(const CMTimeRange& range, const CMTime& duration) {
  for (const auto& track : mutableTracks()) track->scaleTimeRange(range, duration);
}

CMTime AVMutableComposition::duration() const {
  CMTime end = kCMTimeZero;
  for (const auto& track : mutableTracks()) end = CMTimeMaximum(end, track->duration());
  return end;
}

std::vector<AVAssetTrack> AVMutableComposition::tracks() const {
  std::vector<AVAssetTrack> out;
  for (const auto& track : mutableTracks()) out.push_back(track->track());
  return out;
}

// One segment with media on one track is enough; a composition with no tracks, or with nothing but
// gaps, is not playable.
bool AVMutableComposition::isPlayable() const {
  for (const auto& track : tracks())
    for (const auto& segment : track.segments)
      if (!segment.empty) return true;
  return false;
}
