/*
 * Turns interleaved 16-bit samples into AAC packets in an ADTS file through FFmpeg. open builds
 * the encoder, the output and one reusable frame, and returns a writer once all of that has
 * worked. write queues samples and passes whole encoder blocks to encode, which sends them on and
 * calls drain to move finished packets to the file. finish encodes the remainder, flushes the
 * encoder, writes the trailer and drops the Impl, which closes the file; the destructor calls it
 * too.
 */
#include "platform/media/AACFileWriter.h"

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

struct AACFileWriter::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::vector<int16_t> pending;  // interleaved samples not yet a whole encoder frame
  int channels = 1;
  // Start of the next block in sample frames, the unit of the codec's 1/sampleRate time base: 2048
  // after two blocks of 1024.
  int64_t pts = 0;
  bool open = false, failed = false;

  ~Impl() {
    // The output is closed before its context is freed, since pb is reached through that context;
    // the flag is needed because setup can give up before the file is opened.
    if (format && open) avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&codec);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }

  bool drain() {
    while (true) {
      int r = avcodec_receive_packet(codec, packet);
      // EAGAIN means the encoder wants more input and EOF that its flush is complete, so both end
      // the loop as success.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }

  bool encode(const int16_t* interleaved, int frames) {
    // The encoder may still hold a reference to the last block's buffers, so they are made
    // writable before being refilled.
    if (av_frame_make_writable(frame) < 0) return false;
    frame->nb_samples = frames;
    for (int c = 0; c < channels; ++c) {
      auto* plane = reinterpret_cast<float*>(frame->data[c]);
      // Splits the interleaved samples into one float plane per channel; -32768 becomes -1.0 and
      // 16384 becomes 0.5.
      for (int i = 0; i < frames; ++i) plane[i] = interleaved[i * channels + c] / 32768.0f;
    }
    frame->pts = pts;
    pts += frames;
    return avcodec_send_frame(codec, frame) >= 0 && drain();
  }
};

std::unique_ptr<AACFileWriter> AACFileWriter::open(const std::string& path, int sampleRate, int channels) {
  auto impl = std::make_unique<Impl>();
  impl->channels = channels;
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!encoder || avformat_alloc_output_context2(&impl->format, nullptr, "adts", path.c_str()) < 0) return nullptr;
  impl->codec = avcodec_alloc_context3(encoder);
  impl->codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
  impl->codec->sample_rate = sampleRate;
  av_channel_layout_default(&impl->codec->ch_layout, channels);
  impl->codec->bit_rate = 64000 * channels;  // high quality
  impl->codec->time_base = AVRational{1, sampleRate};
  if (avcodec_open2(impl->codec, encoder, nullptr) < 0) return nullptr;
  impl->stream = avformat_new_stream(impl->format, nullptr);
  avcodec_parameters_from_context(impl->stream->codecpar, impl->codec);
  impl->stream->time_base = impl->codec->time_base;
  if (avio_open(&impl->format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return nullptr;
  impl->open = true;
  if (avformat_write_header(impl->format, nullptr) < 0) return nullptr;
  impl->frame = av_frame_alloc();
  impl->packet = av_packet_alloc();
  impl->frame->format = AV_SAMPLE_FMT_FLTP;
  impl->frame->sample_rate = sampleRate;
  av_channel_layout_copy(&impl->frame->ch_layout, &impl->codec->ch_layout);
  impl->frame->nb_samples = impl->codec->frame_size;
  if (av_frame_get_buffer(impl->frame, 0) < 0) return nullptr;
  return std::unique_ptr<AACFileWriter>(new AACFileWriter(std::move(impl)));
}

AACFileWriter::AACFileWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AACFileWriter::~AACFileWriter() { finish(); }

bool AACFileWriter::write(const int16_t* samples, size_t frames) {
  if (!impl_ || impl_->failed) return false;
  auto& m = *impl_;
  m.pending.insert(m.pending.end(), samples, samples + frames * size_t(m.channels));
  // With a frame_size of 1024 in stereo a block is 2048 values: 3000 new frames are 6000 values,
  // so two blocks go out and 1904 values wait.
  const size_t block = size_t(m.codec->frame_size) * size_t(m.channels);
  size_t used = 0;
  while (m.pending.size() - used >= block) {
    if (!m.encode(m.pending.data() + used, m.codec->frame_size)) m.failed = true;
    used += block;
  }
  m.pending.erase(m.pending.begin(), m.pending.begin() + long(used));
  avio_flush(m.format->pb);
  return !m.failed;
}

bool AACFileWriter::finish() {
  // A repeat call, such as the destructor's after an explicit finish, finds no Impl and reports
  // true.
  if (!impl_) return true;
  auto& m = *impl_;
  bool ok = !m.failed;
  if (ok && !m.pending.empty()) ok = m.encode(m.pending.data(), int(m.pending.size() / size_t(m.channels)));
  ok = ok && avcodec_send_frame(m.codec, nullptr) >= 0 && m.drain();
  ok = av_write_trailer(m.format) == 0 && ok;
  impl_.reset();
  return ok;
}
