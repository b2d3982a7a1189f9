/*
 * Reads a video file's facts through AVURLAsset and runs re-encodes through VideoTranscoder on the
 * global queue. Both compress overloads end in the longer one, whose task encodes, then reads the
 * finished file back with videoInfoWithPath to report its duration. The answer is a JSON object,
 * holding either an error text or the output's path and size. No state is kept here between calls.
 */
#include "platform/core/media/VNVideoInfoModel.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AVURLAsset.h"
#include "platform/media/VideoTranscoder.h"

namespace {
std::string filePath(const std::string& pathOrUrl) {
  return pathOrUrl.rfind("file://", 0) == 0 ? pathOrUrl.substr(7) : pathOrUrl;
}
}  // namespace

std::optional<VNVideoInfoModel> VNVideoInfoModel::videoInfoWithPath(const std::string& path) {
  // The one reader of media facts, so every feature reports the same ones for a file.
  AVURLAsset asset(filePath(path));
  if (asset.loadSynchronously()) return std::nullopt;
  auto video = asset.tracksWithMediaType(AVMediaTypeVideo);
  if (video.empty()) return std::nullopt;
  const AVAssetTrack& track = video.front();
  VNVideoInfoModel model;
  model.path = asset.path();
  model.naturalWidth = track.naturalWidth;
  model.naturalHeight = track.naturalHeight;
  model.preferredTransform = track.preferredTransform;
  model.frameRate = track.nominalFrameRate;
  model.videoBitRate = static_cast<int64_t>(track.estimatedDataRate);
  model.videoCodec = track.codecName;
  auto audio = asset.tracksWithMediaType(AVMediaTypeAudio);
  // A silent clip is not a failure: hasAudio stays false and audioCodec empty.
  if (!audio.empty()) {
    model.hasAudio = true;
    model.audioCodec = audio.front().codecName;
  }
  model.duration = CMTimeGetSeconds(asset.duration());
  return model;
}

void VNVideoInfoModel::compressVideoWithVideoUrl(const std::string& videoUrl, const std::string& outputPath,
                                                 std::function<void(const nlohmann::json&)> compressComplete) {
  const VideoTranscodeSettings defaults;
  compressVideoWithVideoUrl(videoUrl, outputPath, defaults.bitRate, defaults.frameRate, defaults.width, defaults.height,
                            std::move(compressComplete));
}

void VNVideoInfoModel::compressVideoWithVideoUrl(const std::string& videoUrl, const std::string& outputPath,
                                                 int64_t withBiteRate, double withFrameRate, double withVideoWidth,
                                                 double withVideoHeight,
                                                 std::function<void(const nlohmann::json&)> compressComplete) {
  // The strings and numbers are copied into the task, since the caller's references may be gone by
  // the time it runs.
  DispatchQueue::global()->async([=, done = std::move(compressComplete)] {
    VideoTranscodeSettings settings;
    settings.bitRate = withBiteRate;
    settings.frameRate = withFrameRate;
    settings.width = static_cast<int>(withVideoWidth);
    settings.height = static_cast<int>(withVideoHeight);
    auto error = VideoTranscoder::transcode(filePath(videoUrl), outputPath, settings);
    nlohmann::json answer;
    if (error) {
      answer["error"] = error->localizedDescription();
    } else {
      std::error_code ec;
      answer["tempFilePath"] = outputPath;
      // With an error code passed in, a failed lookup is not thrown on the queue's thread but
      // shows as -1.
      answer["size"] = static_cast<int64_t>(std::filesystem::file_size(outputPath, ec));
      // The duration is left out when the output cannot be read back.
      if (auto info = videoInfoWithPath(outputPath)) answer["duration"] = info->duration;
    }
    // An empty completion is allowed; calling it unchecked would throw.
    if (done) done(answer);
  });
}
