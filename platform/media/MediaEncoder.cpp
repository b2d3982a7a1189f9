/*
 * Turns sample buffers into H.264 or AAC packets with FFmpeg and hands them to the sink in the
 * stream's time base. An encoder is opened for either video or sound, fed through encode and
 * closed with finish. A picture goes to the codec as one frame, and its packet is held back until
 * the next one arrives. Sound passes through a resampler into a FIFO, from which drainSound cuts
 * frames of the codec's size. Both paths meet in encodeFrame and emit.
 */
#include "platform/media/MediaEncoder.h"

#include <cmath>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/media/AVError.h"

namespace {
// At 90000 ticks a second, a frame at 30 per second lasts 3000 ticks.
constexpr AVRational kVideoTimeBase{1, 90000};

NSError encodeError(const std::string& what, int code = 0) {
  return NSError::make(AVFoundationErrorDomain, AVErrorUnknown, ffmpeg::describe(what, code));
}

// A video-range 4:2:0 buffer of the encoder's size goes to the encoder as it is, without a
// copy: the frame holds the buffer until the encoder lets it go. Null for any other buffer.
ffmpeg::Frame frameOver(const std::shared_ptr<const CVPixelBuffer>& buffer, const AVCodecContext& enc) {
  const CVPixelBuffer& b = *buffer;
  // The encoder will read this memory directly, so strides and sizes are checked as well as the
  // format. A 1280x720 picture needs at least 1280 bytes per row in both planes, with 720 luma
  // rows and 360 chroma rows.
  if (enc.pix_fmt != AV_PIX_FMT_NV12 || b.pixelFormatType != kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange ||
      b.width != enc.width || b.height != enc.height || b.bytesPerRow < b.width ||
      b.chromaBytesPerRow < 2 * ((b.width + 1) / 2) || b.data.size() < static_cast<size_t>(b.bytesPerRow) * b.height ||
      b.chroma.size() < static_cast<size_t>(b.chromaBytesPerRow) * ((b.height + 1) / 2))
    return nullptr;
  // A heap copy of the shared pointer travels as the buffer's opaque value. The free callback
  // deletes it once the last reference to the AVBufferRef goes, and only then is this hold on the
  // pixel buffer released.
  auto* holder = new std::shared_ptr<const CVPixelBuffer>(buffer);
  AVBufferRef* ref = av_buffer_create(
      const_cast<uint8_t*>(b.data.data()), b.data.size(),
      [](void* opaque, uint8_t*) { delete static_cast<std::shared_ptr<const CVPixelBuffer>*>(opaque); }, holder,
      AV_BUFFER_FLAG_READONLY);
  // The callback does not run when creation fails, so the holder is deleted by hand here. From now
  // on, unreferencing ref does it.
  if (!ref) {
    delete holder;
    return nullptr;
  }
  ffmpeg::Frame frame(av_frame_alloc());
  if (!frame) {
    av_buffer_unref(&ref);
    return nullptr;
  }
  // With a counted buffer the encoder can take a reference instead of copying. The buffer spans
  // only the luma bytes, but its holder keeps the whole pixel buffer, and so the chroma, alive.
  frame->buf[0] = ref;
  frame->data[0] = const_cast<uint8_t*>(b.data.data());
  frame->data[1] = const_cast<uint8_t*>(b.chroma.data());
  frame->linesize[0] = b.bytesPerRow;
  frame->linesize[1] = b.chromaBytesPerRow;
  frame->format = AV_PIX_FMT_NV12;
  frame->width = b.width;
  frame->height = b.height;
  frame->color_range = AVCOL_RANGE_MPEG;
  return frame;
}
}  // namespace

Result<std::unique_ptr<MediaEncoder>> MediaEncoder::openVideo(AVFormatContext& output, const AVVideoSettings& settings,
                                                              PacketSink write) {
  ffmpeg::quietLogs();
  std::unique_ptr<MediaEncoder> encoder(new MediaEncoder(std::move(write)));
  encoder->video_ = true;
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) return NSError::make(AVFoundationErrorDomain, AVErrorEncoderNotFound, "no H.264 encoder");
  encoder->codec_.reset(avcodec_alloc_context3(codec));
  AVCodecContext* enc = encoder->codec_.get();
  // Rounds down to an even number and never below 2: 641 becomes 640, and 1 becomes 2.
  enc->width = std::max(2, settings.width - settings.width % 2);
  enc->height = std::max(2, settings.height - settings.height % 2);
  enc->pix_fmt = AV_PIX_FMT_NV12;  // the encoder's own layout, and the frames' ('420v')
  enc->time_base = kVideoTimeBase;
  const AVVideoCompressionProperties properties = settings.compressionProperties.value_or(AVVideoCompressionProperties{});
  const double rate = properties.expectedSourceFrameRate > 0 ? properties.expectedSourceFrameRate : 30;
  enc->framerate = av_d2q(rate, 100000);
  // Zero means no average was asked for, and the constant-quality setting below takes over.
  enc->bit_rate = properties.averageBitRate > 0 ? properties.averageBitRate : 0;
  enc->max_b_frames = properties.allowFrameReordering.value_or(true) ? 3 : 0;
  enc->profile = FF_PROFILE_H264_HIGH;
  // Allows at most two seconds between key frames: 60 frames at a rate of 30.
  enc->gop_size = static_cast<int>(std::lround(rate * 2));
  enc->thread_count = 0;
  // Containers with this flag keep the codec's parameter sets in the file header instead of the
  // packets. It has to be set before the codec is opened.
  if (output.oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(enc->priv_data, "preset", "veryfast", 0);
  av_opt_set(enc->priv_data, "profile", "high", 0);
  if (enc->bit_rate == 0) av_opt_set(enc->priv_data, "crf", "23", 0);
  int rc = avcodec_open2(enc, codec, nullptr);
  if (rc < 0) return encodeError("cannot start the H.264 encoder", rc);
  encoder->stream_ = avformat_new_stream(&output, nullptr);
  if (!encoder->stream_) return encodeError("cannot add the video track");
  // Must follow avcodec_open2, which produces the header data copied here.
  avcodec_parameters_from_context(encoder->stream_->codecpar, enc);
  // Only a request: the muxer may choose another time base when it writes the header, which is why
  // emit rescales each packet.
  encoder->stream_->time_base = enc->time_base;
  encoder->stream_->avg_frame_rate = enc->framerate;
  return encoder;
}

Result<std::unique_ptr<MediaEncoder>> MediaEncoder::openAudio(AVFormatContext& output, const AVAudioSettings& settings,
                                                              PacketSink write) {
  ffmpeg::quietLogs();
  std::unique_ptr<MediaEncoder> encoder(new MediaEncoder(std::move(write)));
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) return NSError::make(AVFoundationErrorDomain, AVErrorEncoderNotFound, "no AAC encoder");
  encoder->codec_.reset(avcodec_alloc_context3(codec));
  AVCodecContext* enc = encoder->codec_.get();
  enc->sample_rate = static_cast<int>(settings.sampleRate);
  // One channel stays mono; any other count is encoded as stereo.
  av_channel_layout_default(&enc->ch_layout, settings.numberOfChannels == 1 ? 1 : 2);
  enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
  enc->bit_rate = settings.encoderBitRate > 0 ? settings.encoderBitRate : 128000;
  // One tick per sample, so sound timestamps are plain sample counts.
  enc->time_base = AVRational{1, enc->sample_rate};
  if (output.oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(enc, codec, nullptr);
  if (rc < 0) return encodeError("cannot start the AAC encoder", rc);
  encoder->stream_ = avformat_new_stream(&output, nullptr);
  if (!encoder->stream_) return encodeError("cannot add the sound track");
  avcodec_parameters_from_context(encoder->stream_->codecpar, enc);
  encoder->stream_->time_base = enc->time_base;
  // 4096 samples is only the starting size; the FIFO grows when a write needs more room.
  encoder->fifo_ = av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, 4096);
  if (!encoder->fifo_) return encodeError("out of memory");
  return encoder;
}

// The resampler and the FIFO are raw pointers and are freed here. The stream belongs to the output
// context and is left alone.
MediaEncoder::~MediaEncoder() {
  swr_free(&resampler_);
  if (fifo_) av_audio_fifo_free(fifo_);
}

std::optional<NSError> MediaEncoder::encode(const CMSampleBuffer& sample, const CMTime& time) {
  if (finished_) return encodeError("the input has finished");
  AVCodecContext* enc = codec_.get();
  if (video_) {
    if (!sample.imageBuffer) return encodeError("a video sample without a picture");
    if (time < kCMTimeZero) return std::nullopt;  // before the session: not written
    int64_t pts = ffmpeg::ticksOf(time, enc->time_base);
    // If the last picture was at 3000 and this one also maps to 3000, it is sent as 3001.
    if (lastPts_ != AV_NOPTS_VALUE && pts <= lastPts_) pts = lastPts_ + 1;  // times must rise
    // Remembered for finish, where the last packet has no successor to take a duration from.
    if (CMTIME_IS_NUMERIC(sample.duration)) lastDuration_ = ffmpeg::ticksOf(sample.duration, enc->time_base);
    lastPts_ = pts;
    // Tries the path without a copy first; a picture of another size or layout is converted into a
    // frame of its own.
    ffmpeg::Frame frame = frameOver(sample.imageBuffer, *enc);
    if (!frame) {
      frame.reset(av_frame_alloc());
      frame->format = enc->pix_fmt;
      frame->width = enc->width;
      frame->height = enc->height;
      if (av_frame_get_buffer(frame.get(), 0) < 0) return encodeError("out of memory");
      if (!conversion_.fillFrame(*sample.imageBuffer, *frame)) return encodeError("cannot scale the picture");
    }
    frame->pts = pts;
    return encodeFrame(frame.get());
  }
  if (sample.channels <= 0 || sample.sampleRate <= 0) return encodeError("a sound sample without PCM");
  // The resampler is kept across samples because it carries state between calls, and is rebuilt
  // only when the input's rate or channel count changes.
  if (!resampler_ || resamplerRate_ != sample.sampleRate || resamplerChannels_ != sample.channels) {
    swr_free(&resampler_);
    AVChannelLayout in;
    av_channel_layout_default(&in, sample.channels);
    if (swr_alloc_set_opts2(&resampler_, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &in, AV_SAMPLE_FMT_S16,
                            sample.sampleRate, 0, nullptr) < 0 ||
        swr_init(resampler_) < 0)
      return encodeError("cannot convert the sound");
    resamplerRate_ = sample.sampleRate;
    resamplerChannels_ = sample.channels;
  }
  // Only the first sound sample's time is used, raised to zero if negative. After that, timestamps
  // advance by the number of samples sent to the codec.
  if (nextSample_ == AV_NOPTS_VALUE) nextSample_ = std::max<int64_t>(0, ffmpeg::ticksOf(time, enc->time_base));
  const int inFrames = static_cast<int>(sample.numSamples());
  // An upper bound that includes what the resampler still holds from earlier calls; swr_convert
  // returns the number really made.
  const int capacity = swr_get_out_samples(resampler_, inFrames);
  if (capacity > 0) {
    uint8_t** planes = nullptr;
    if (av_samples_alloc_array_and_samples(&planes, nullptr, enc->ch_layout.nb_channels, capacity, enc->sample_fmt, 0) < 0)
      return encodeError("out of memory");
    // The input is interleaved 16-bit PCM, so a single plane pointer serves any channel count.
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(sample.pcm.data())};
    const int made = swr_convert(resampler_, planes, capacity, in, inFrames);
    if (made > 0) av_audio_fifo_write(fifo_, reinterpret_cast<void**>(planes), made);
    // The first plane pointer owns the memory of all the planes, so it is freed before the array
    // that holds it.
    av_freep(&planes[0]);
    av_freep(&planes);
    if (made < 0) return encodeError("cannot convert the sound", made);
  }
  return drainSound(false);
}

// Sends the FIFO's sound in frames of the codec's size. With 2500 samples waiting and a frame size
// of 1024, two frames go out and 452 samples stay for the next call; when `all` is set they go out
// as a short last frame.
std::optional<NSError> MediaEncoder::drainSound(bool all) {
  AVCodecContext* enc = codec_.get();
  const int frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
  while (av_audio_fifo_size(fifo_) >= frameSize || (all && av_audio_fifo_size(fifo_) > 0)) {
    const int count = std::min(frameSize, av_audio_fifo_size(fifo_));
    ffmpeg::Frame frame(av_frame_alloc());
    frame->nb_samples = count;
    frame->format = enc->sample_fmt;
    frame->sample_rate = enc->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
    if (av_frame_get_buffer(frame.get(), 0) < 0) return encodeError("out of memory");
    av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame->data), count);
    // Counts on from the first sample's time: a track starting at 0 gets 0, 1024, 2048 and so on
    // for full frames.
    frame->pts = nextSample_;
    nextSample_ += count;
    if (auto e = encodeFrame(frame.get())) return e;
  }
  return std::nullopt;
}

// Empties the stages in the order the data flows: the resampler's tail into the FIFO, the FIFO
// into the codec, the codec's delayed packets, and last the held video packet. Another order would
// leave samples behind.
std::optional<NSError> MediaEncoder::finish() {
  if (finished_) return std::nullopt;
  // Set before any work, so encode is refused from here on and a second finish does nothing, even
  // if this one fails.
  finished_ = true;
  if (!video_ && fifo_ && nextSample_ != AV_NOPTS_VALUE) {
    if (resampler_) {  // what the resampler still holds
      uint8_t** planes = nullptr;
      const int capacity = swr_get_out_samples(resampler_, 0);
      if (capacity > 0 &&
          av_samples_alloc_array_and_samples(&planes, nullptr, codec_->ch_layout.nb_channels, capacity, codec_->sample_fmt, 0) >= 0) {
        // Null input makes the resampler give out its buffered tail.
        const int made = swr_convert(resampler_, planes, capacity, nullptr, 0);
        if (made > 0) av_audio_fifo_write(fifo_, reinterpret_cast<void**>(planes), made);
        av_freep(&planes[0]);
        av_freep(&planes);
      }
    }
    if (auto e = drainSound(true)) return e;
  }
  // A null frame switches the codec to draining, after which it accepts no more frames.
  if (auto e = encodeFrame(nullptr)) return e;
  if (held_) {
    // No packet follows to end this one, so it takes the last known duration, or one tick if there
    // is none.
    if (held_->duration <= 0) held_->duration = lastDuration_ > 0 ? lastDuration_ : 1;
    ffmpeg::Packet last = std::move(held_);
    if (!emit(last.get())) return encodeError("cannot write the file");
  }
  return std::nullopt;
}

std::optional<NSError> MediaEncoder::encodeFrame(AVFrame* frame) {
  AVCodecContext* enc = codec_.get();
  int rc = avcodec_send_frame(enc, frame);
  if (rc < 0 && rc != AVERROR_EOF) return encodeError("cannot encode", rc);
  // One frame may yield no packet or several. EAGAIN means the codec wants more input, EOF that it
  // is fully drained; both end the call without an error.
  for (;;) {
    ffmpeg::Packet packet(av_packet_alloc());
    rc = avcodec_receive_packet(enc, packet.get());
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return std::nullopt;
    if (rc < 0) return encodeError("cannot encode", rc);
    if (!video_) {
      if (!emit(packet.get())) return encodeError("cannot write the file");
      continue;
    }
    // Frames are not reordered, so the next packet's time ends this one.
    if (held_) {
      held_->duration = packet->pts - held_->pts;
      lastDuration_ = held_->duration > 0 ? held_->duration : lastDuration_;
      ffmpeg::Packet ready = std::move(held_);
      if (!emit(ready.get())) return encodeError("cannot write the file");
    }
    held_ = std::move(packet);
  }
}

bool MediaEncoder::emit(AVPacket* packet) {
  // Converts the timestamps and the duration together. This comes last because the held packet and
  // lastDuration_ are kept in codec ticks: 3000 at 1/90000 becomes 512 in a stream counting
  // 1/15360.
  av_packet_rescale_ts(packet, codec_->time_base, stream_->time_base);
  packet->stream_index = stream_->index;
  return write_(packet);
}
