#pragma once
// What every asset answers: a media file (AVURLAsset) or an edit of files
// (AVMutableComposition). Readers, writers' sources, image generators and players take any
// asset. Values describe the asset once it has loaded; any thread may read them then.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/media/AVAssetTrack.h"
#include "platform/media/CMTime.h"

class AVAsset : public std::enable_shared_from_this<AVAsset> {
 public:
  virtual ~AVAsset() = default;

  virtual CMTime duration() const = 0;
  virtual std::vector<AVAssetTrack> tracks() const = 0;
  // Whether the asset can be played: a file that loaded with at least one audio or video
  // track, a composition with at least one segment of media.
  virtual bool isPlayable() const = 0;
  // Loads what the asset needs from its files; the error when they cannot be read.
  virtual std::optional<NSError> loadSynchronously() { return std::nullopt; }

  std::vector<AVAssetTrack> tracksWithMediaType(const std::string& mediaType) const;
  // The track with that id, or an empty record (trackID 0).
  AVAssetTrack trackWithTrackID(int64_t trackID) const;
};
