/*
 * Edits a track as a list of segments, each pairing a source range with the target range it fills
 * in the composition. An edit first splits segments at its boundaries, then moves or stretches
 * whole segments, so none is left half inside the edited range. Gaps are segments too, and their
 * source is kept equal to their target through edits. Methods ending in Locked expect the caller
 * to hold mutex_.
 */
#include "platform/media/AVMutableCompositionTrack.h"

#include <algorithm>

#include "platform/media/AVError.h"

namespace {
AVAssetTrackSegment gap(const CMTimeRange& range) {
  AVAssetTrackSegment segment;
  segment.empty = true;
  segment.source = range;
  segment.target = range;
  return segment;
}

bool isEmptyRange(const CMTimeRange& range) { return range.duration <= kCMTimeZero; }
}  // namespace

AVMutableCompositionTrack::AVMutableCompositionTrack(int64_t trackID, std::string mediaType)
    : trackID_(trackID), mediaType_(std::move(mediaType)) {
  facts_.trackID = trackID_;
  facts_.mediaType = mediaType_;
}

AVAffineTransform AVMutableCompositionTrack::preferredTransform() const {
  std::lock_guard lock(mutex_);
  return facts_.preferredTransform;
}

void AVMutableCompositionTrack::setPreferredTransform(const AVAffineTransform& transform) {
  std::lock_guard lock(mutex_);
  facts_.preferredTransform = transform;
}

bool AVMutableCompositionTrack::insertTimeRange(const CMTimeRange& range, const AVAssetTrack& ofTrack,
                                                const CMTime& atTime, NSError* error) {
  auto fail = [&](const char* text) {
    if (error) *error = NSError::make(AVFoundationErrorDomain, AVErrorUnknown, text);
    return false;
  };
  if (!CMTIMERANGE_IS_VALID(range) || !CMTIME_IS_NUMERIC(range.duration) || isEmptyRange(range) ||
      !CMTIME_IS_NUMERIC(atTime) || atTime < kCMTimeZero)
    return fail("the time range is invalid");
  // A source with no segments passes this check, and the whole range then goes in as one gap.
  if (range.start >= CMTimeRangeGetEnd(ofTrack.timeRange) && !ofTrack.segments.empty())
    return fail("the time range starts past the track's end");

  // The pieces, placed from `atTime`.
  std::vector<AVAssetTrackSegment> pieces;
  // covered is how far into the range, in source track time, pieces exist so far. The walk relies
  // on the source's segments being in time order, as a jump ahead of covered is taken for a hole.
  // The offset turns source track time into composition time: range 1+2 inserted at 4 has offset
  // 3, so its piece lands on 4+2.
  CMTime covered = range.start;
  const CMTime offset = CMTimeSubtract(atTime, range.start);
  for (const auto& segment : ofTrack.segments) {
    const CMTimeRange part = CMTimeRangeGetIntersection(segment.target, range);
    if (isEmptyRange(part)) continue;
    if (covered < part.start) pieces.push_back(gap({CMTimeAdd(covered, offset), CMTimeSubtract(part.start, covered)}));
    AVAssetTrackSegment piece = segment;
    // The source range is worked out from the original segment, so a piece cut from a scaled
    // segment keeps that segment's speed.
    piece.source = AVAssetTrackSegmentSourceOf(segment, part);
    piece.target = {CMTimeAdd(part.start, offset), part.duration};
    if (piece.empty) piece.source = piece.target;
    pieces.push_back(piece);
    covered = CMTimeRangeGetEnd(part);
  }
  const CMTime end = CMTimeRangeGetEnd(range);
  // Fills the tail when the media stops before the range does, so the pieces add up to
  // range.duration, the amount later segments are shifted by.
  if (covered < end) pieces.push_back(gap({CMTimeAdd(covered, offset), CMTimeSubtract(end, covered)}));

  // Nothing has touched this track up to here, so a failed insertion leaves it as it was.
  std::lock_guard lock(mutex_);
  // Only the first successful insertion sets the facts; later sources add segments but change
  // neither size nor rates.
  if (!hasFacts_) {
    const AVAffineTransform transform = facts_.preferredTransform;  // the composition's own, never the source's
    facts_ = ofTrack;
    facts_.trackID = trackID_;
    facts_.mediaType = mediaType_;
    facts_.preferredTransform = transform;
    hasFacts_ = true;
  }
  const CMTime trackEnd = endLocked();
  if (atTime > trackEnd) segments_.push_back(gap(CMTimeRangeFromTimeToTime(trackEnd, atTime)));
  // Splitting must come before shifting, because shifting moves whole segments by their start.
  // With a segment 0-10 and 2 seconds inserted at 4, the split gives 0-4 and 4-10, and the second
  // moves to 6-12. Unsplit, it would stay put and overlap the new pieces.
  splitAtLocked(atTime);
  shiftFromLocked(atTime, range.duration);
  segments_.insert(segments_.end(), pieces.begin(), pieces.end());
  std::sort(segments_.begin(), segments_.end(),
            [](const auto& a, const auto& b) { return a.target.start < b.target.start; });
  return true;
}

// Invalid or empty ranges are ignored without a report. A start past the track's end adds two
// gaps, one up to the start and one for the range itself.
void AVMutableCompositionTrack::insertEmptyTimeRange(const CMTimeRange& range) {
  if (!CMTIMERANGE_IS_VALID(range) || isEmptyRange(range)) return;
  std::lock_guard lock(mutex_);
  const CMTime trackEnd = endLocked();
  if (range.start > trackEnd) segments_.push_back(gap(CMTimeRangeFromTimeToTime(trackEnd, range.start)));
  splitAtLocked(range.start);
  shiftFromLocked(range.start, range.duration);
  segments_.push_back(gap(range));
  std::sort(segments_.begin(), segments_.end(),
            [](const auto& a, const auto& b) { return a.target.start < b.target.start; });
}

void AVMutableCompositionTrack::scaleTimeRange(const CMTimeRange& range, const CMTime& duration) {
  if (!CMTIMERANGE_IS_VALID(range) || isEmptyRange(range) || !CMTIME_IS_NUMERIC(duration) ||
      duration <= kCMTimeZero)
    return;
  std::lock_guard lock(mutex_);
  // The range is cut to the track's end, but the ratio below still uses its full length: scaling
  // 0-10 to 5 seconds on an 8 second track ends it at 4.
  const CMTime end = CMTimeMinimum(CMTimeRangeGetEnd(range), endLocked());
  if (end <= range.start) return;
  splitAtLocked(range.start);
  splitAtLocked(end);
  // Both durations go to one timescale so that their ratio is a pair of integers: 10 seconds to 5
  // at scale 600 is 3000 over 6000.
  const int32_t scale = std::max({range.duration.timescale, duration.timescale, 600});
  const int64_t from = CMTimeConvertScale(range.duration, scale).value;
  const int64_t to = CMTimeConvertScale(duration, scale).value;
  // range.start stays fixed and distances from it are scaled: with range 2+4 played over 2
  // seconds, 4 maps to 2 + 2*2/4 = 3.
  auto map = [&](const CMTime& t) {
    return CMTimeAdd(range.start, CMTimeMultiplyByRatio(CMTimeConvertScale(CMTimeSubtract(t, range.start), scale), to, from));
  };
  const CMTime newEnd = map(end);
  // Negative when the range gets shorter, which pulls later segments earlier.
  const CMTime shift = CMTimeSubtract(newEnd, end);
  for (auto& segment : segments_) {
    const CMTime start = segment.target.start;
    if (start >= end) {
      segment.target.start = CMTimeAdd(start, shift);
    } else if (start >= range.start) {
      // Both ends are mapped, rather than the duration scaled, so neighbours round their shared
      // boundary to the same time and no crack opens. The source range stays as it is, and its
      // mismatch with the target is what changes the speed.
      const CMTime segmentEnd = map(CMTimeRangeGetEnd(segment.target));
      segment.target = CMTimeRangeFromTimeToTime(map(start), segmentEnd);
    }
    if (segment.empty) segment.source = segment.target;
  }
}

std::vector<AVAssetTrackSegment> AVMutableCompositionTrack::segments() const {
  std::lock_guard lock(mutex_);
  return segments_;
}

CMTime AVMutableCompositionTrack::duration() const {
  std::lock_guard lock(mutex_);
  return endLocked();
}

AVAssetTrack AVMutableCompositionTrack::track() const {
  std::lock_guard lock(mutex_);
  AVAssetTrack record = facts_;
  record.segments = segments_;
  const CMTime end = endLocked();
  record.timeRange = {CMTimeMake(0, end.timescale), end};
  return record;
}

CMTime AVMutableCompositionTrack::endLocked() const {
  CMTime end = kCMTimeZero;
  for (const auto& segment : segments_) end = CMTimeMaximum(end, CMTimeRangeGetEnd(segment.target));
  return end;
}

// Does nothing when the time falls on a boundary or outside all segments. The segment is copied by
// value because its slot is overwritten and the insertion may reallocate the vector.
void AVMutableCompositionTrack::splitAtLocked(const CMTime& time) {
  for (size_t i = 0; i < segments_.size(); ++i) {
    const AVAssetTrackSegment segment = segments_[i];
    if (!(segment.target.start < time && time < CMTimeRangeGetEnd(segment.target))) continue;
    AVAssetTrackSegment first = segment, second = segment;
    first.target = CMTimeRangeFromTimeToTime(segment.target.start, time);
    second.target = CMTimeRangeFromTimeToTime(time, CMTimeRangeGetEnd(segment.target));
    first.source = AVAssetTrackSegmentSourceOf(segment, first.target);
    second.source = AVAssetTrackSegmentSourceOf(segment, second.target);
    segments_[i] = first;
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
    return;
  }
}

void AVMutableCompositionTrack::shiftFromLocked(const CMTime& time, const CMTime& by) {
  for (auto& segment : segments_)
    if (segment.target.start >= time) {
      segment.target.start = CMTimeAdd(segment.target.start, by);
      if (segment.empty) segment.source = segment.target;
    }
}
