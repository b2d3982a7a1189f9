#pragma once
// One track of a composition: an edit list of time ranges taken from source tracks, each
// played over its place in the composition, scaled when its duration was changed. Built on
// one thread; a reader or player takes a snapshot (`track()`), so later edits never reach a
// read in progress. Owned by its composition.
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/media/AVAssetTrack.h"

class AVMutableCompositionTrack {
 public:
  AVMutableCompositionTrack(int64_t trackID, std::string mediaType);

  int64_t trackID() const { return trackID_; }
  const std::string& mediaType() const { return mediaType_; }
  AVAffineTransform preferredTransform() const;
  void setPreferredTransform(const AVAffineTransform& transform);

  // Inserts `range` of the source track at `atTime`: what was at or after that time moves
  // later by the range's duration, and a gap fills the space when `atTime` is past the end.
  // A part of the range the source has no media for stays as a gap. False with `error` set
  // when the range is invalid, empty or starts past the source's end.
  bool insertTimeRange(const CMTimeRange& range, const AVAssetTrack& ofTrack, const CMTime& atTime,
                       NSError* error = nullptr);
  void insertEmptyTimeRange(const CMTimeRange& range);
  // The media in `range` plays over `duration`; what follows moves by the difference.
  void scaleTimeRange(const CMTimeRange& range, const CMTime& duration);

  std::vector<AVAssetTrackSegment> segments() const;
  CMTime duration() const;
  // The track as a record, with its segments.
  AVAssetTrack track() const;

 private:
  void splitAtLocked(const CMTime& time);
  void shiftFromLocked(const CMTime& time, const CMTime& by);
  CMTime endLocked() const;

  // set in the constructor
  const int64_t trackID_;
  const std::string mediaType_;
  // guarded by mutex_
  mutable std::mutex mutex_;
  AVAssetTrack facts_;  // size, transform and rates of the first source inserted
  bool hasFacts_ = false;
  std::vector<AVAssetTrackSegment> segments_;
};
