/*
 * Re-encodes a video file as an MP4 with H.264 pictures at a constant frame rate and, where the
 * source has sound that can be decoded, AAC audio. VideoTranscoder::transcode() checks the
 * settings and lets a Run write to a side file, which takes the final name on success. Run opens
 * the input before the output, because the encoders are set up from the source's streams, then
 * sends packets down two paths. Pictures are scaled and held until the next one shows how many
 * output slots they fill; sound is resampled and queued in a FIFO until an encoder frame is full.
 * Both paths meet in encode(), which writes to the shared muxer.
 */
#include "platform/media/VideoTranscoder.h"

#include "platform/media/FFmpegSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <memory>

namespace {
struct FormatOutputCloser {
  void operator()(AVFormatContext* c) const {
    // Freeing the context does not close its file, so that comes first. pb is still null when
    // setup failed before the file was opened.
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
struct ResampleCloser {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoCloser {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
using ffmpeg::Codec;
using ffmpeg::Frame;
using ffmpeg::Input;
using ffmpeg::Packet;
using Output = std::unique_ptr<AVFormatContext, FormatOutputCloser>;

NSError failure(const std::string& what, int code = 0) {
  std::string text = what;
  // Negative codes are FFmpeg errors and get their description added; the default 0 leaves the
  // text as it is.
  if (code < 0) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    text += ": " + std::string(buffer);
  }
  return NSError::make(VideoTranscoderErrorDomain, 1, text);
}

// The 4:2:0 pixel format halves the colour planes both ways, so sizes are made even: 0 with a
// fallback of 1081 gives 1080, and 1 gives 2 rather than 0.
int evenSize(int value, int fallback) {
  if (value <= 0) value = fallback;
  value -= value % 2;
  return value < 2 ? 2 : value;
}

// One run: the input, its decoders, the output, its encoders and the frame-rate state.
class Run {
 public:
  Run(const VideoTranscodeSettings& settings) : settings_(settings) {}

  // Runs the whole conversion; meant to be called once per Run, since the timing state is not
  // reset. The flushes at the end go from source to file: decoders first, then held pictures and
  // queued samples, then encoders, and the trailer last.
  std::optional<NSError> execute(const std::string& source, const std::string& output) {
    if (auto e = openInput(source)) return e;
    if (auto e = openOutput(output)) return e;
    Packet packet(av_packet_alloc());
    int code = 0;
    while ((code = av_read_frame(input_.get(), packet.get())) >= 0) {
      std::optional<NSError> e;
      if (packet->stream_index == videoIndex_) e = decodeVideo(packet.get());
      else if (packet->stream_index == audioIndex_ && audioDecoder_) e = decodeAudio(packet.get());
      av_packet_unref(packet.get());
      if (e) return e;
    }
    // The loop ends on any negative code, and only end of file is a normal end.
    if (code != AVERROR_EOF) return failure("cannot read the video", code);
    if (auto e = decodeVideo(nullptr)) return e;
    if (audioDecoder_)
      if (auto e = decodeAudio(nullptr)) return e;
    if (!held_) return failure("the video has no picture");
    // No later picture will come to end the last one, so its own duration does. At 25 frames a
    // second, a last picture at 0.96 s lasting 0.04 s fills slot 24 and ends the video at 1.0 s.
    if (auto e = emitUntil(heldTime_ + heldDuration_)) return e;
    if (auto e = encodeVideo(nullptr)) return e;
    if (audioEncoder_) {
      // Decoding has ended, so the remaining samples go out even if they do not fill a frame.
      if (auto e = drainAudio(true)) return e;
      if (auto e = encodeAudio(nullptr)) return e;
    }
    if ((code = av_write_trailer(output_.get())) < 0) return failure("cannot finish the file", code);
    return std::nullopt;
  }

 private:
  std::optional<NSError> openInput(const std::string& source) {
    AVFormatContext* raw = nullptr;
    int code = ffmpeg::openFormatInput(&raw, source.c_str());
    if (code < 0) return failure("cannot open " + source, code);
    input_.reset(raw);
    if ((code = avformat_find_stream_info(raw, nullptr)) < 0) return failure("cannot read " + source, code);
    videoIndex_ = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex_ < 0) return failure("no video track in " + source);
    videoDecoder_ = ffmpeg::openDecoder(*raw->streams[videoIndex_]);
    if (!videoDecoder_) return failure("cannot decode the video track");
    // Passing the video stream prefers sound that belongs with it when a file has several
    // programs.
    audioIndex_ = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
    if (audioIndex_ >= 0) audioDecoder_ = ffmpeg::openDecoder(*raw->streams[audioIndex_]);  // no sound is no failure
    return std::nullopt;
  }

  std::optional<NSError> openOutput(const std::string& path) {
    AVFormatContext* raw = nullptr;
    int code = avformat_alloc_output_context2(&raw, nullptr, "mp4", path.c_str());
    if (code < 0 || !raw) return failure("cannot make an MP4 file", code);
    output_.reset(raw);
    if (auto e = openVideoEncoder()) return e;
    // The audio encoder is opened just when there is an audio decoder, so later checks of either
    // one agree.
    if (audioDecoder_)
      if (auto e = openAudioEncoder()) return e;
    if ((code = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) return failure("cannot write " + path, code);
    // The header describes the streams, so both encoders must have been opened and their
    // parameters copied by now. Writing it may also change the streams' time bases, which encode()
    // allows for.
    if ((code = avformat_write_header(raw, nullptr)) < 0) return failure("cannot write the MP4 header", code);
    return std::nullopt;
  }

  std::optional<NSError> openVideoEncoder() {
    // libx264 is preferred; otherwise whichever H.264 encoder FFmpeg offers is used.
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) return failure("no H.264 encoder");
    videoEncoder_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* enc = videoEncoder_.get();
    const AVStream* in = input_->streams[videoIndex_];
    // A width or height of 0 in the settings means the source's own; each falls back separately,
    // so setting just one does not keep the proportions.
    enc->width = evenSize(settings_.width, in->codecpar->width);
    enc->height = evenSize(settings_.height, in->codecpar->height);
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->framerate = av_d2q(settings_.frameRate, 100000);
    // One tick is one output slot, so a picture's pts is simply its slot number. At 30 frames a
    // second the time base is 1/30 and slot 45 shows at 1.5 s.
    enc->time_base = av_inv_q(enc->framerate);
    enc->bit_rate = settings_.bitRate;
    // At most two seconds between key frames, 60 pictures at 30 a second, which bounds how far a
    // seek has to decode.
    enc->gop_size = static_cast<int>(std::lround(settings_.frameRate * 2));
    enc->sample_aspect_ratio = in->codecpar->sample_aspect_ratio;
    // Zero lets the encoder choose the number of threads.
    enc->thread_count = 0;
    // MP4 keeps the codec's parameters in the file header instead of in the stream. The flag has
    // to be set before the encoder is opened.
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The result is ignored because a fallback encoder may have no such option.
    av_opt_set(enc->priv_data, "preset", settings_.preset.c_str(), 0);
    int code = avcodec_open2(enc, codec, nullptr);
    if (code < 0) return failure("cannot start the H.264 encoder", code);
    videoStream_ = avformat_new_stream(output_.get(), nullptr);
    avcodec_parameters_from_context(videoStream_->codecpar, enc);
    videoStream_->time_base = enc->time_base;
    videoStream_->avg_frame_rate = enc->framerate;
    // Keep the display rotation of phone videos.
    size_t size = 0;
    if (const uint8_t* matrix = av_stream_get_side_data(in, AV_PKT_DATA_DISPLAYMATRIX, &size))
      if (uint8_t* copy = av_stream_new_side_data(videoStream_, AV_PKT_DATA_DISPLAYMATRIX, size))
        std::copy(matrix, matrix + size, copy);
    frameStep_ = 1.0 / settings_.frameRate;
    return std::nullopt;
  }

  std::optional<NSError> openAudioEncoder() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return failure("no AAC encoder");
    audioEncoder_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* enc = audioEncoder_.get();
    AVCodecContext* dec = audioDecoder_.get();
    // 44100 stands unless the encoder lists the source's rate, in which case that rate is kept and
    // no rate conversion is needed.
    enc->sample_rate = 44100;
    for (const int* rate = codec->supported_samplerates; rate && *rate; ++rate)
      if (*rate == dec->sample_rate) enc->sample_rate = dec->sample_rate;
    // Mono stays mono, and anything with more channels is mixed to stereo: 6 channels become 2.
    av_channel_layout_default(&enc->ch_layout, dec->ch_layout.nb_channels >= 2 ? 2 : 1);
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->bit_rate = settings_.audioBitRate;
    // One tick is one sample, so samplesWritten_ serves directly as the pts.
    enc->time_base = AVRational{1, enc->sample_rate};
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(enc, codec, nullptr);
    if (code < 0) return failure("cannot start the AAC encoder", code);
    audioStream_ = avformat_new_stream(output_.get(), nullptr);
    avcodec_parameters_from_context(audioStream_->codecpar, enc);
    audioStream_->time_base = enc->time_base;

    SwrContext* swr = nullptr;
    code = swr_alloc_set_opts2(&swr, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &dec->ch_layout,
                               dec->sample_fmt, dec->sample_rate, 0, nullptr);
    // Taken over before the check, so a resampler that fails to start is freed too.
    resampler_.reset(swr);
    if (code < 0 || swr_init(swr) < 0) return failure("cannot convert the sound", code);
    // Decoded frames rarely have the length the encoder wants; the FIFO regroups the samples. The
    // size given is just a start, as writing makes it grow.
    fifo_.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, enc->frame_size));
    return std::nullopt;
  }

  // ---- video ----
  std::optional<NSError> decodeVideo(const AVPacket* packet) {
    // A null packet begins the final flush. Invalid data is let pass, so a damaged packet does not
    // end the run.
    int code = avcodec_send_packet(videoDecoder_.get(), packet);
    if (code < 0 && code != AVERROR_EOF && code != AVERROR_INVALIDDATA) return failure("cannot decode the video", code);
    Frame frame(av_frame_alloc());
    // A packet can yield no picture or several, so the decoder is emptied before the next packet
    // is sent.
    while ((code = avcodec_receive_frame(videoDecoder_.get(), frame.get())) >= 0) {
      if (auto e = takeVideoFrame(frame.get())) return e;
      av_frame_unref(frame.get());
    }
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) return failure("cannot decode the video", code);
    return std::nullopt;
  }

  // Each output slot k (at k / frame rate) shows the source frame on screen at that time.
  std::optional<NSError> takeVideoFrame(AVFrame* frame) {
    const AVStream* in = input_->streams[videoIndex_];
    int64_t pts = frame->best_effort_timestamp;
    // A picture without a stamp is placed one tick after the one before it, or at 0 if it is the
    // first.
    if (pts == AV_NOPTS_VALUE) pts = lastPts_ == AV_NOPTS_VALUE ? 0 : lastPts_ + 1;
    lastPts_ = pts;
    // Times count from the first picture, so slot 0 has a picture even when the source's stamps
    // start later.
    if (startPts_ == AV_NOPTS_VALUE) startPts_ = pts;
    const double time = static_cast<double>(pts - startPts_) * av_q2d(in->time_base);
    if (held_ && time <= heldTime_) return std::nullopt;  // out-of-order or repeated stamps
    // The held picture must fill its slots before this one replaces it, as its end is known only
    // now.
    if (held_)
      if (auto e = emitUntil(time)) return e;
    // A new buffer is needed for each picture: the clones given to the encoder share the old one's
    // pixels and may still be in use there.
    Frame scaled(av_frame_alloc());
    AVCodecContext* enc = videoEncoder_.get();
    scaled->format = enc->pix_fmt;
    scaled->width = enc->width;
    scaled->height = enc->height;
    if (av_frame_get_buffer(scaled.get(), 0) < 0) return failure("out of memory");
    // sws_getCachedContext either returns the old scaler or frees it and makes another, so
    // ownership is released to it first. A source that changes size midway gets a fitting scaler
    // this way.
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), enc->width, enc->height,
                                       enc->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) return failure("cannot scale the video");
    sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);
    // Used for the last picture, whose end no successor marks. The frame's own duration comes
    // first, then the average frame rate, then one output slot.
    double duration = frame->pkt_duration > 0 ? static_cast<double>(frame->pkt_duration) * av_q2d(in->time_base) : 0;
    if (duration <= 0) duration = in->avg_frame_rate.num > 0 ? 1.0 / av_q2d(in->avg_frame_rate) : frameStep_;
    held_ = std::move(scaled);
    heldTime_ = time;
    heldDuration_ = duration;
    return std::nullopt;
  }

  // Fills the slots that start before `time` with the held picture. From 60 to 30 frames a second,
  // the picture at 0 takes slot 0, the one at 0.0167 finds slot 1 (0.0333) not yet due and is
  // replaced unused, and the one at 0.0333 gets slot 1. From 15 to 30, each picture fills two
  // slots.
  std::optional<NSError> emitUntil(double time) {
    // A hair of slack, so a slot that falls on a frame's time goes to that frame.
    while (static_cast<double>(nextSlot_) * frameStep_ < time - 1e-6) {
      // The clone shares the pixels but has its own pts, so repeating a picture costs no copying.
      Frame copy(av_frame_clone(held_.get()));
      if (!copy) return failure("out of memory");
      copy->pts = nextSlot_++;
      // Leaves the choice of picture type to the encoder.
      copy->pict_type = AV_PICTURE_TYPE_NONE;
      if (auto e = encodeVideo(copy.get())) return e;
    }
    return std::nullopt;
  }

  std::optional<NSError> encodeVideo(const AVFrame* frame) {
    return encode(videoEncoder_.get(), videoStream_, frame, "video");
  }

  // ---- sound ----
  std::optional<NSError> decodeAudio(const AVPacket* packet) {
    int code = avcodec_send_packet(audioDecoder_.get(), packet);
    if (code < 0 && code != AVERROR_EOF && code != AVERROR_INVALIDDATA) return failure("cannot decode the sound", code);
    Frame frame(av_frame_alloc());
    while ((code = avcodec_receive_frame(audioDecoder_.get(), frame.get())) >= 0) {
      if (auto e = resample(frame.get())) return e;
      av_frame_unref(frame.get());
    }
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) return failure("cannot decode the sound", code);
    // The resampler may still hold samples after the decoder is empty; a null frame fetches them
    // into the FIFO.
    if (!packet) return resample(nullptr);
    return std::nullopt;
  }

  // Converts one decoded frame to the encoder's format and queues it, then encodes what fills
  // whole frames. A null frame flushes the samples the resampler kept back.
  std::optional<NSError> resample(const AVFrame* frame) {
    AVCodecContext* enc = audioEncoder_.get();
    const int inSamples = frame ? frame->nb_samples : 0;
    // An upper bound that counts samples still waiting inside the resampler, so the output is
    // large enough for them too.
    const int capacity = swr_get_out_samples(resampler_.get(), inSamples);
    if (capacity <= 0) return drainAudio(false);
    uint8_t** buffer = nullptr;
    if (av_samples_alloc_array_and_samples(&buffer, nullptr, enc->ch_layout.nb_channels, capacity, enc->sample_fmt, 0) < 0)
      return failure("out of memory");
    const int made = swr_convert(resampler_.get(), buffer, capacity,
                                 frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
    if (made > 0) av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(buffer), made);
    // The samples of all channels are one block starting at the first pointer; the pointer array
    // is a second allocation.
    av_freep(&buffer[0]);
    av_freep(&buffer);
    if (made < 0) return failure("cannot convert the sound", made);
    return drainAudio(false);
  }

  // Sends the FIFO's samples to the encoder in frames of the size it wants. With 2500 samples
  // queued and a frame size of 1024, two frames go out and 452 samples stay; with `all` set they
  // follow as a short last frame. An encoder accepts a short frame only at the end, so `all`
  // belongs to the final call.
  std::optional<NSError> drainAudio(bool all) {
    AVCodecContext* enc = audioEncoder_.get();
    // Zero means the encoder takes frames of any length, and 1024 is then used.
    const int frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
    while (av_audio_fifo_size(fifo_.get()) >= frameSize || (all && av_audio_fifo_size(fifo_.get()) > 0)) {
      const int count = std::min(frameSize, av_audio_fifo_size(fifo_.get()));
      Frame frame(av_frame_alloc());
      frame->nb_samples = count;
      frame->format = enc->sample_fmt;
      frame->sample_rate = enc->sample_rate;
      av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
      if (av_frame_get_buffer(frame.get(), 0) < 0) return failure("out of memory");
      av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->data), count);
      frame->pts = samplesWritten_;
      samplesWritten_ += count;
      if (auto e = encodeAudio(frame.get())) return e;
    }
    return std::nullopt;
  }

  std::optional<NSError> encodeAudio(const AVFrame* frame) {
    return encode(audioEncoder_.get(), audioStream_, frame, "sound");
  }

  // Sends one frame, or null to flush, and writes out the packets that are ready. Emptying the
  // encoder on each call leaves it able to accept the next frame; it may return nothing for a
  // while and several packets at the flush.
  std::optional<NSError> encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame, const char* what) {
    int code = avcodec_send_frame(encoder, frame);
    if (code < 0 && code != AVERROR_EOF) return failure(std::string("cannot encode the ") + what, code);
    Packet packet(av_packet_alloc());
    while ((code = avcodec_receive_packet(encoder, packet.get())) >= 0) {
      if (encoder == videoEncoder_.get() && packet->duration == 0) packet->duration = 1;  // one slot
      // The muxer may have chosen its own time base for the stream. With 1/30 in the encoder and
      // 1/15360 in the stream, slot 3 becomes 1536, still 0.1 s.
      av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The muxer orders sound and pictures by time and takes over the packet's data, leaving the
      // packet blank for the next round.
      if ((code = av_interleaved_write_frame(output_.get(), packet.get())) < 0)
        return failure("cannot write the MP4 file", code);
    }
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) return failure(std::string("cannot encode the ") + what, code);
    return std::nullopt;
  }

  const VideoTranscodeSettings settings_;
  Input input_;
  int videoIndex_ = -1, audioIndex_ = -1;
  Codec videoDecoder_, audioDecoder_;
  Output output_;
  Codec videoEncoder_, audioEncoder_;
  // Both streams belong to output_ and are freed with it.
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  ffmpeg::Scaler scaler_;
  std::unique_ptr<SwrContext, ResampleCloser> resampler_;
  std::unique_ptr<AVAudioFifo, FifoCloser> fifo_;
  // frame-rate conversion: the last source frame, scaled, waiting for its slots
  Frame held_;
  double heldTime_ = 0, heldDuration_ = 0, frameStep_ = 0;
  // The next slot to fill; it only grows, so the pts given to the encoder rise without gaps.
  int64_t nextSlot_ = 0;
  // AV_NOPTS_VALUE marks that no picture has been seen yet, as 0 is a valid stamp.
  int64_t startPts_ = AV_NOPTS_VALUE, lastPts_ = AV_NOPTS_VALUE;
  int64_t samplesWritten_ = 0;
};
}  // namespace

std::optional<NSError> VideoTranscoder::transcode(const std::string& sourcePath, const std::string& outputPath,
                                                    const VideoTranscodeSettings& settings) {
  // Written as a negation so that a frame rate that is not a number is refused as well. A size of
  // 0 passes and means the source's size.
  if (!(settings.frameRate > 0) || settings.bitRate <= 0 || settings.width < 0 || settings.height < 0)
    return failure("the frame rate and the bit rate must be above 0, the size not below");
  ffmpeg::quietLogs();
  // A run that fails partway leaves whatever was at the output path as it was.
  const std::string aside = outputPath + ".part";
  std::optional<NSError> error;
  {
    Run run(settings);
    error = run.execute(sourcePath, aside);
  }  // closes the file before it is renamed or removed
  if (!error && std::rename(aside.c_str(), outputPath.c_str()) != 0) error = failure("cannot write " + outputPath);
  // Also reached when the rename fails, so the side file does not stay behind.
  if (error) std::remove(aside.c_str());
  return error;
}
