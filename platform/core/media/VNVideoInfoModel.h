#pragma once
// The core's video information and video compressor. Reading information blocks: call it
// from a global queue. The compressor (decode, scale, re-encode H.264 and AAC into MP4 at a
// given frame rate, size and bit rate) works on a global queue and calls its completion
// there. Plain values; the facts come from AVURLAsset, as every feature's.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/media/AVURLAsset.h"

struct VNVideoInfoModel {
  std::string path;
  // The first video track: its size as stored (before any display rotation), frames per
  // second and bits per second.
  double naturalWidth = 0;
  double naturalHeight = 0;
  AVAffineTransform preferredTransform;  // the display rotation
  double frameRate = 0;
  int64_t videoBitRate = 0;
  std::string videoCodec;  // "h264", ...
  bool hasAudio = false;
  std::string audioCodec;  // "aac", ...
  double duration = 0;     // seconds

  // The information of a video file (a path or a "file://" URL); empty when it holds no
  // video track (cover art is none) or cannot be read. Without a container duration the
  // longest stream's counts.
  static std::optional<VNVideoInfoModel> videoInfoWithPath(const std::string& path);

  // Re-encodes `videoUrl` (a path or a "file://" URL) into an MP4 file at `outputPath`:
  // H.264 at `withBiteRate` bits per second, `withFrameRate` frames per second and the given
  // size (made even; non-positive sizes keep the source's), and AAC for the sound. The
  // completion gets {"tempFilePath": outputPath, "size": bytes, "duration": seconds}, or
  // {"error": text} with no file left behind.
  static void compressVideoWithVideoUrl(const std::string& videoUrl, const std::string& outputPath,
                                        int64_t withBiteRate, double withFrameRate, double withVideoWidth,
                                        double withVideoHeight,
                                        std::function<void(const nlohmann::json&)> compressComplete);
  // The same at the compressor's own settings: 1.5 Mbit/s H.264 at 30 frames per second,
  // the source's size.
  static void compressVideoWithVideoUrl(const std::string& videoUrl, const std::string& outputPath,
                                        std::function<void(const nlohmann::json&)> compressComplete);
};
