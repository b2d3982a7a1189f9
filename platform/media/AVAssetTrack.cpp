/*
 * Maps times between a segment's source and target ranges: the offset from one range's start is
 * scaled by the ratio of the durations and added to the other's start.
 */
#include "platform/media/AVAssetTrack.h"

#include <algorithm>

namespace {
// t * to / from, written in a timescale fine enough for all three.
CMTime scaleBy(const CMTime& t, const CMTime& to, const CMTime& from) {
  if (to == from) return t;
  const int32_t scale = std::max({t.timescale, to.timescale, from.timescale});
  const int64_t f = CMTimeConvertScale(from, scale).value;
  // A range of zero length leaves the time unscaled instead of dividing by zero.
  if (f == 0) return t;
  return CMTimeMultiplyByRatio(CMTimeConvertScale(t, scale), CMTimeConvertScale(to, scale).value, f);
}
}  // namespace

CMTimeRange AVAssetTrackSegmentSourceOf(const AVAssetTrackSegment& segment, const CMTimeRange& part) {
  if (segment.empty) return part;
  const CMTime& target = segment.target.duration;
  const CMTime& source = segment.source.duration;
  // With 4 s of source over 2 s of target, a part starting 0.5 s into the target starts 1 s into
  // the source.
  return {CMTimeAdd(segment.source.start, scaleBy(CMTimeSubtract(part.start, segment.target.start), source, target)),
          scaleBy(part.duration, source, target)};
}

CMTime AVAssetTrackSegmentTargetOf(const AVAssetTrackSegment& segment, const CMTime& sourceTime) {
  return CMTimeAdd(segment.target.start, scaleBy(CMTimeSubtract(sourceTime, segment.source.start),
                                                 segment.target.duration, segment.source.duration));
}
