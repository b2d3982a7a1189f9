#pragma once
// One track of an asset as a plain record: its media facts and its edit list, the segments
// that say which time range of which source file plays when. A file's track has one segment,
// itself; a composition's tracks have one per inserted range (or gap). Copied freely.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/media/AVMediaFormat.h"
#include "platform/media/CMTime.h"

class MediaSourceProbe;

// The platform's affine transform, as tracks carry it.
using AVAffineTransform = CGAffineTransform;

// The source range plays over the target range, faster or slower when their durations
// differ. An empty segment is a gap: silence and no picture.
struct AVAssetTrackSegment {
  bool empty = false;
  std::string sourcePath;     // the media file read for this segment
  int64_t sourceTrackID = 0;  // the track of that file
  CMTimeRange source;         // in the file's time
  CMTimeRange target;         // in the track's time
  // What the asset's load found in the file, so readers of the segment do not probe it
  // again (private to platform/media); none for a gap.
  std::shared_ptr<const MediaSourceProbe> sourceProbe;
};

struct AVAssetTrack {
  int64_t trackID = 0;
  std::string mediaType;  // AVMediaTypeVideo, AVMediaTypeAudio or the library's name
  double naturalWidth = 0, naturalHeight = 0;  // video: the coded picture, never rotated
  AVAffineTransform preferredTransform;         // video: from the display matrix
  double estimatedDataRate = 0;                 // bits per second; 0 when unknown
  float nominalFrameRate = 0;                   // video frames per second; 0 when unknown
  std::string codecName;                        // the library's name: "h264", "aac", ...
  CMTimeRange timeRange = kCMTimeRangeZero;     // where the track has media
  std::vector<AVAssetTrackSegment> segments;    // in target order, without overlaps

  CGSize naturalSize() const { return {naturalWidth, naturalHeight}; }
};

// The source range that plays over `part` of a segment's target range.
CMTimeRange AVAssetTrackSegmentSourceOf(const AVAssetTrackSegment& segment, const CMTimeRange& part);
// Where a source time of the segment plays in the track.
CMTime AVAssetTrackSegmentTargetOf(const AVAssetTrackSegment& segment, const CMTime& sourceTime);
