#include "platform/core/media/VNVideoInfoModel.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/core/media/VNVideoTranscoder.h"
#include "platform/foundation/DispatchQueue.h"

namespace {
std::string filePath(const std::string& pathOrUrl) {
  return pathOrUrl.rfind("file://", 0) == 0 ? pathOrUrl.substr(7) : pathOrUrl;
}
}  // namespace

std::optional<VNVideoInfoModel> VNVideoInfoModel::videoInfoWithPath(const std::string& path) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  const std::string file = filePath(path);
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  std::optional<VNVideoInfoModel> info;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0) {
      const AVStream* stream = format->streams[video];
      VNVideoInfoModel model;
      model.path = file;
      model.naturalWidth = stream->codecpar->width;
      model.naturalHeight = stream->codecpar->height;
      if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) model.frameRate = av_q2d(stream->avg_frame_rate);
      model.videoBitRate = stream->codecpar->bit_rate;
      model.videoCodec = avcodec_get_name(stream->codecpar->codec_id);
      const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
      if (audio >= 0) {
        model.hasAudio = true;
        model.audioCodec = avcodec_get_name(format->streams[audio]->codecpar->codec_id);
      }
      if (format->duration != AV_NOPTS_VALUE) model.duration = static_cast<double>(format->duration) / AV_TIME_BASE;
      info = std::move(model);
    }
  }
  avformat_close_input(&format);
  return info;
}

void VNVideoInfoModel::compressVideoWithVideoUrl(const std::string& videoUrl, const std::string& outputPath,
                                                 std::function<void(const nlohmann::json&)> compressComplete) {
  const VNVideoTranscodeSettings defaults;
  compressVideoWithVideoUrl(videoUrl, outputPath, defaults.bitRate, defaults.frameRate, defaults.width, defaults.height,
                            std::move(compressComplete));
}

void VNVideoInfoModel::compressVideoWithVideoUrl(const std::string& videoUrl, const std::string& outputPath,
                                                 int64_t withBiteRate, double withFrameRate, double withVideoWidth,
                                                 double withVideoHeight,
                                                 std::function<void(const nlohmann::json&)> compressComplete) {
  DispatchQueue::global()->async([=, done = std::move(compressComplete)] {
    VNVideoTranscodeSettings settings;
    settings.bitRate = withBiteRate;
    settings.frameRate = withFrameRate;
    settings.width = static_cast<int>(withVideoWidth);
    settings.height = static_cast<int>(withVideoHeight);
    auto error = VNVideoTranscoder::transcode(filePath(videoUrl), outputPath, settings);
    nlohmann::json answer;
    if (error) {
      answer["error"] = error->localizedDescription();
    } else {
      std::error_code ec;
      answer["tempFilePath"] = outputPath;
      answer["size"] = static_cast<int64_t>(std::filesystem::file_size(outputPath, ec));
      if (auto info = videoInfoWithPath(outputPath)) answer["duration"] = info->duration;
    }
    if (done) done(answer);
  });
}
