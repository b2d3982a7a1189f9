#pragma once
// An asset made of edits: tracks whose time ranges come from other assets' tracks. Built on
// one thread (usually the main one); readers, players and image generators take snapshots of
// its tracks, so any thread may read it. Shared by std::shared_ptr; owns its tracks.
#include <memory>
#include <string>
#include <vector>

#include "platform/media/AVAsset.h"
#include "platform/media/AVMutableCompositionTrack.h"

// Lets the composition choose a track id.
inline constexpr int64_t kCMPersistentTrackID_Invalid = 0;

class AVMutableComposition : public AVAsset {
 public:
  static std::shared_ptr<AVMutableComposition> composition();

  // A new empty track; `preferredTrackID` 0 takes the next free id (from 1). Null when the
  // id is already taken.
  std::shared_ptr<AVMutableCompositionTrack> addMutableTrackWithMediaType(const std::string& mediaType,
                                                                          int64_t preferredTrackID);
  void removeTrack(const std::shared_ptr<AVMutableCompositionTrack>& track);
  std::shared_ptr<AVMutableCompositionTrack> mutableTrackWithTrackID(int64_t trackID) const;
  std::vector<std::shared_ptr<AVMutableCompositionTrack>> mutableTracks() const;
  // Scales the range on every track.
  void scaleTimeRange(const CMTimeRange& range, const CMTime& duration);

  // The end of the longest track.
  CMTime duration() const override;
  std::vector<AVAssetTrack> tracks() const override;
  bool isPlayable() const override;

 private:
  mutable std::mutex mutex_;  // guards tracks_
  std::vector<std::shared_ptr<AVMutableCompositionTrack>> tracks_;
};
