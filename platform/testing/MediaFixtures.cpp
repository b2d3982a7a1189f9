#include "platform/testing/MediaFixtures.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {
struct Output {
  AVFormatContext* ctx = nullptr;
  AVCodecContext* enc = nullptr;
  ~Output() {
    avcodec_free_context(&enc);
    if (ctx) {
      if (ctx->pb) avio_closep(&ctx->pb);
      avformat_free_context(ctx);
    }
  }
};

bool drain(Output& out, AVStream* st, AVFrame* frame) {
  if (avcodec_send_frame(out.enc, frame) < 0) return false;
  AVPacket* pkt = av_packet_alloc();
  bool ok = true;
  while (true) {
    int rc = avcodec_receive_packet(out.enc, pkt);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
    if (rc < 0) {
      ok = false;
      break;
    }
    av_packet_rescale_ts(pkt, out.enc->time_base, st->time_base);
    pkt->stream_index = st->index;
    if (av_interleaved_write_frame(out.ctx, pkt) < 0) ok = false;
  }
  av_packet_free(&pkt);
  return ok;
}

int32_t fixed(double v) { return static_cast<int32_t>(v * 65536.0); }
}  // namespace

bool MediaFixtures::writeVideo(const std::string& path, const VideoFixture& fixture) {
  Output out;
  if (avformat_alloc_output_context2(&out.ctx, nullptr, nullptr, path.c_str()) < 0) return false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return false;
  AVStream* st = avformat_new_stream(out.ctx, nullptr);
  out.enc = avcodec_alloc_context3(codec);
  out.enc->width = fixture.width;
  out.enc->height = fixture.height;
  out.enc->pix_fmt = AV_PIX_FMT_YUV420P;
  out.enc->time_base = AVRational{1, fixture.fps};
  out.enc->framerate = AVRational{fixture.fps, 1};
  out.enc->bit_rate = 200000;
  out.enc->gop_size = 12;
  if (out.ctx->oformat->flags & AVFMT_GLOBALHEADER) out.enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(out.enc, codec, nullptr) < 0) return false;
  avcodec_parameters_from_context(st->codecpar, out.enc);
  st->time_base = out.enc->time_base;
  st->avg_frame_rate = out.enc->framerate;
  const AVAffineTransform& t = fixture.transform;
  if (!(t == AVAffineTransform{})) {
    auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
    if (!matrix) return false;
    int32_t m[9] = {fixed(t.a), fixed(t.b), 0, fixed(t.c), fixed(t.d), 0, fixed(t.tx), fixed(t.ty), 1 << 30};
    std::memcpy(matrix, m, sizeof m);
  }
  if (!fixture.title.empty()) av_dict_set(&out.ctx->metadata, "title", fixture.title.c_str(), 0);
  if (avio_open(&out.ctx->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(out.ctx, nullptr) < 0) return false;

  AVFrame* frame = av_frame_alloc();
  frame->format = out.enc->pix_fmt;
  frame->width = fixture.width;
  frame->height = fixture.height;
  bool ok = av_frame_get_buffer(frame, 0) >= 0;
  for (int i = 0; ok && i < fixture.frames; ++i) {
    ok = av_frame_make_writable(frame) >= 0;
    for (int plane = 0; ok && plane < 3; ++plane) {
      int rows = plane ? fixture.height / 2 : fixture.height;
      for (int y = 0; y < rows; ++y) std::memset(frame->data[plane] + y * frame->linesize[plane], 128, frame->linesize[plane]);
    }
    frame->pts = i;
    ok = ok && drain(out, st, frame);
  }
  ok = ok && drain(out, st, nullptr);
  av_frame_free(&frame);
  return ok && av_write_trailer(out.ctx) >= 0;
}

bool MediaFixtures::writeAudio(const std::string& path, double seconds, int sampleRate) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint32_t samples = static_cast<uint32_t>(seconds * sampleRate), dataSize = samples * 2;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + dataSize);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16), u16(1), u16(1), u32(static_cast<uint32_t>(sampleRate)), u32(static_cast<uint32_t>(sampleRate) * 2), u16(2), u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataSize);
  std::vector<uint8_t> silence(dataSize, 0);
  bool ok = std::fwrite(silence.data(), 1, silence.size(), f) == silence.size();
  return (std::fclose(f) == 0) && ok;
}

DecodedAudio MediaFixtures::decodeAudio(const std::string& path) {
  DecodedAudio out;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return out;
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index >= 0) {
    const AVCodecParameters* par = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, par);
    avcodec_open2(ctx, codec, nullptr);
    out.codec = avcodec_get_name(par->codec_id);
    out.rate = par->sample_rate;
    out.channels = par->ch_layout.nb_channels;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    double sum = 0;
    auto drain = [&] {
      while (avcodec_receive_frame(ctx, frame) == 0) {
        for (int i = 0; i < frame->nb_samples; ++i) {
          const double v = frame->format == AV_SAMPLE_FMT_S16 ? reinterpret_cast<int16_t*>(frame->data[0])[i] / 32768.0
                           : frame->format == AV_SAMPLE_FMT_FLT || frame->format == AV_SAMPLE_FMT_FLTP
                               ? reinterpret_cast<float*>(frame->data[0])[i]
                               : 0.0;
          sum += v * v;
        }
        out.samples += frame->nb_samples;
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == index && avcodec_send_packet(ctx, packet) == 0) drain();
      av_packet_unref(packet);
    }
    avcodec_send_packet(ctx, nullptr);
    drain();
    if (out.samples) out.rms = std::sqrt(sum / double(out.samples));
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
  }
  avformat_close_input(&format);
  return out;
}
