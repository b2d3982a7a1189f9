#pragma once
// Private to the core's video compressor: one blocking decode-scale-encode run from a video
// file to an MP4 file. Any thread; each run owns its files.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"

inline constexpr const char* VNVideoTranscoderErrorDomain = "VNVideoTranscoder";

struct VNVideoTranscodeSettings {
  int64_t bitRate = 1500000;  // video, bits per second
  double frameRate = 30;
  int width = 0;  // even; 0 keeps the source's
  int height = 0;
  int64_t audioBitRate = 128000;
  std::string preset = "veryfast";  // the H.264 encoder's speed
};

class VNVideoTranscoder {
 public:
  // Writes `outputPath` (aside first, renamed when complete); on failure no file is left.
  static std::optional<NSError> transcode(const std::string& sourcePath, const std::string& outputPath,
                                          const VNVideoTranscodeSettings& settings);
};
