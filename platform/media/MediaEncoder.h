#pragma once
// Private to platform/media: one encoder of a writer's file and its stream. Video: pixel
// buffers scaled into 4:2:0 at the settings' size (odd sides one less, as 4:2:0 needs even
// ones) and encoded as H.264 High with no frame reordering at the average bit rate. Sound:
// PCM resampled into AAC frames. Packets go to `write` with their durations known. Fed by
// one thread at a time.
#include <functional>
#include <memory>
#include <optional>

#include "platform/media/AVOutputSettings.h"
#include "platform/media/CMSampleBuffer.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/PixelConversion.h"

struct SwrContext;
struct AVAudioFifo;

class MediaEncoder {
 public:
  using PacketSink = std::function<bool(AVPacket*)>;

  static Result<std::unique_ptr<MediaEncoder>> openVideo(AVFormatContext& output, const AVVideoSettings& settings,
                                                          PacketSink write);
  static Result<std::unique_ptr<MediaEncoder>> openAudio(AVFormatContext& output, const AVAudioSettings& settings,
                                                          PacketSink write);
  ~MediaEncoder();

  // `time` is relative to the session's start; samples before it are dropped.
  std::optional<NSError> encode(const CMSampleBuffer& sample, const CMTime& time);
  // Drains the encoder; once.
  std::optional<NSError> finish();

 private:
  explicit MediaEncoder(PacketSink write) : write_(std::move(write)) {}
  std::optional<NSError> encodeFrame(AVFrame* frame);
  std::optional<NSError> drainSound(bool all);
  bool emit(AVPacket* packet);

  PacketSink write_;
  ffmpeg::Codec codec_;
  AVStream* stream_ = nullptr;
  bool video_ = false, finished_ = false;
  // video
  PixelConversion conversion_;
  int64_t lastPts_ = AV_NOPTS_VALUE;
  int64_t lastDuration_ = 0;
  ffmpeg::Packet held_;  // waits for the next packet to learn its duration
  // sound
  SwrContext* resampler_ = nullptr;
  int resamplerRate_ = 0, resamplerChannels_ = 0;
  AVAudioFifo* fifo_ = nullptr;
  int64_t nextSample_ = AV_NOPTS_VALUE;
};
