/*
 * Writes small video and WAV files for tests and reads media back to check it. Video goes from
 * painted frames through the MPEG-4 encoder to the muxer; the readers open a file with libavformat
 * and report its streams, sound level or pictures. Numbered frames carry their index as a row of
 * black and white blocks, so markFrame and frameNumberOf must agree on the layout. The codecs
 * delay their output, so each encoding or decoding loop ends with a flush.
 */
#include "platform/testing/MediaFixtures.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "platform/graphics/CGImage.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {
// Frees the encoder, the open file and the context on every return from writeVideo. The file is
// closed first because the context holds the pointer to it.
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

// Sends one frame and writes every packet the encoder has ready, which may be none. A null frame
// starts the flush, after which the encoder takes no more frames.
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
    // The encoder counts in frames, but the muxer may have chosen another unit when it wrote the
    // header. At 30 fps with a stream unit of 1/15360 s, time 3 becomes 1536.
    av_packet_rescale_ts(pkt, out.enc->time_base, st->time_base);
    pkt->stream_index = st->index;
    // The muxer takes over the packet's data and leaves `pkt` blank for reuse. After a failed
    // write the loop still empties the encoder.
    if (av_interleaved_write_frame(out.ctx, pkt) < 0) ok = false;
  }
  av_packet_free(&pkt);
  return ok;
}

// 16.16 fixed point: 1 becomes 65536 and -1 becomes -65536.
int32_t fixed(double v) { return static_cast<int32_t>(v * 65536.0); }

// Nine bits number the frames 0 to 511, and 512 would read as 0 again. The blocks take up x = 16
// to 88, so a numbered frame must be at least 88 wide.
constexpr int kBits = 9, kBlock = 8;

// Paints a block of the 4:2:0 frame in one colour (x, y, w, h even).
void paint(AVFrame& frame, int x, int y, int w, int h, uint8_t Y, uint8_t U, uint8_t V) {
  for (int row = y; row < y + h; ++row) std::memset(frame.data[0] + row * frame.linesize[0] + x, Y, w);
  for (int row = y / 2; row < (y + h) / 2; ++row) {
    std::memset(frame.data[1] + row * frame.linesize[1] + x / 2, U, w / 2);
    std::memset(frame.data[2] + row * frame.linesize[2] + x / 2, V, w / 2);
  }
}

// The coded corner (x, y of a 16 x 16 square) that the transform shows at the top-left.
std::pair<int, int> displayedTopLeftCorner(const VideoFixture& fixture) {
  const AVAffineTransform& t = fixture.transform;
  std::pair<int, int> best{0, 0};
  double bestScore = 0;
  bool first = true;
  for (int corner = 0; corner < 4; ++corner) {
    const double x = corner & 1 ? fixture.width : 0, y = corner & 2 ? fixture.height : 0;
    // The displayed x plus the displayed y is smallest at the top-left. The translation is left
    // out, as it shifts all corners alike. For a = 0, b = 1, c = -1, d = 0 and 96 x 64, the
    // corners score 0, 96, -64 and 32, so the coded bottom-left wins and its square starts at (0,
    // 48).
    const double score = (t.a * x + t.c * y) + (t.b * x + t.d * y);
    if (first || score < bestScore) {
      bestScore = score, first = false;
      best = {corner & 1 ? fixture.width - 16 : 0, corner & 2 ? fixture.height - 16 : 0};
    }
  }
  return best;
}

void markFrame(AVFrame& frame, int index, const VideoFixture& fixture) {
  const auto [rx, ry] = fixture.redAtDisplayedTopLeft ? displayedTopLeftCorner(fixture) : std::pair<int, int>{0, 0};
  paint(frame, rx, ry, 16, 16, 81, 90, 240);  // red
  // The lowest bit is leftmost and white means 1: index 5 paints blocks 0 and 2 white and the
  // others black.
  const int y = frame.height / 2;
  for (int bit = 0; bit < kBits; ++bit)
    paint(frame, 16 + bit * kBlock, y, kBlock, 16, (index >> bit) & 1 ? 235 : 16, 128, 128);
}
}  // namespace

bool MediaFixtures::writeVideo(const std::string& path, const VideoFixture& fixture) {
  Output out;
  // The container follows from the path's extension.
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
  // Such containers keep the codec's setup data in their own header, so the encoder must be told
  // before it is opened.
  if (out.ctx->oformat->flags & AVFMT_GLOBALHEADER) out.enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(out.enc, codec, nullptr) < 0) return false;
  // Copied only after opening, since the encoder produces its setup data then.
  avcodec_parameters_from_context(st->codecpar, out.enc);
  st->time_base = out.enc->time_base;
  st->avg_frame_rate = out.enc->framerate;
  const AVAffineTransform& t = fixture.transform;
  if (!(t == AVAffineTransform{})) {
    auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
    if (!matrix) return false;
    // The last entry of each row is 2.30 fixed point, unlike the others, so 1 << 30 stands for
    // 1.0. The matrix goes in before the header is written.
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
    // The encoder may still refer to the previous frame's buffer; this gives the frame a buffer of
    // its own before it is painted again.
    ok = av_frame_make_writable(frame) >= 0;
    for (int plane = 0; ok && plane < 3; ++plane) {
      // In 4:2:0 the two colour planes have half the rows. The value 128 in all three planes gives
      // a plain mid grey.
      int rows = plane ? fixture.height / 2 : fixture.height;
      for (int y = 0; y < rows; ++y) std::memset(frame->data[plane] + y * frame->linesize[plane], 128, frame->linesize[plane]);
    }
    if (ok && fixture.numbered) markFrame(*frame, i, fixture);
    // Times count in units of 1/fps, the encoder's time base, so the index is the time.
    frame->pts = i;
    ok = ok && drain(out, st, frame);
  }
  // The flush must come before the trailer, or the frames the encoder holds back would be missing
  // from the file.
  ok = ok && drain(out, st, nullptr);
  av_frame_free(&frame);
  return ok && av_write_trailer(out.ctx) >= 0;
}

bool MediaFixtures::writeAudio(const std::string& path, double seconds, int sampleRate) {
  return writeTone(path, seconds, 0, sampleRate, 1);  // a tone of 0 Hz is silence
}

DecodedAudioSamples MediaFixtures::decodeAudio(const std::string& path) {
  DecodedAudioSamples out;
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
    // Takes every frame the decoder has ready, adding to the sum of squares on a scale where full
    // level is 1.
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
    // A null packet makes the decoder give up the frames it still holds.
    avcodec_send_packet(ctx, nullptr);
    drain();
    // The root of the mean square: a mono tone from writeTone peaks at 0.5 and gives about 0.354.
    // A file without samples skips the division.
    if (out.samples) out.rms = std::sqrt(sum / double(out.samples));
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
  }
  avformat_close_input(&format);
  return out;
}

// Writes a 44-byte WAV header and then 16-bit samples, with the same tone in each channel. Numbers
// go out in the machine's byte order, and WAV needs little-endian.
bool MediaFixtures::writeTone(const std::string& path, double seconds, double frequency, int sampleRate, int channels) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // A fraction of a frame is dropped. One second of mono at 8000 Hz makes 8000 frames and 16000
  // bytes of data.
  const uint32_t frames = static_cast<uint32_t>(seconds * sampleRate);
  const uint32_t dataSize = frames * 2 * static_cast<uint32_t>(channels);
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  // The size counts what follows this field: 36 more header bytes and the data, 16036 for 16000
  // bytes of samples.
  u32(36 + dataSize);
  std::fwrite("WAVEfmt ", 1, 8, f);
  // The format block: its length of 16, format 1 for plain PCM, channels and rate, then bytes per
  // second, bytes per frame and bits per sample. The comma operator keeps the writes in this
  // order.
  u32(16), u16(1), u16(static_cast<uint16_t>(channels)), u32(static_cast<uint32_t>(sampleRate));
  u32(static_cast<uint32_t>(sampleRate * 2 * channels)), u16(static_cast<uint16_t>(2 * channels)), u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataSize);
  std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
  for (uint32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[static_cast<size_t>(i) * channels + c] =
          static_cast<int16_t>(std::lround(16384 * std::sin(2 * M_PI * frequency * i / sampleRate)));
  // A file of no samples has no data to write (and fwrite must not be given a null buffer).
  const bool ok = samples.empty() || std::fwrite(samples.data(), 2, samples.size(), f) == samples.size();
  return (std::fclose(f) == 0) && ok;
}

// Answers the first stream of that type, or null. The pointer leads into this object's own list,
// so it must not outlive the ProbedFile.
const ProbedStream* ProbedFile::stream(const std::string& type) const {
  for (const auto& s : streams)
    if (s.type == type) return &s;
  return nullptr;
}

std::optional<ProbedFile> MediaFixtures::probe(const std::string& path) {
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  // Closes the input on every return below.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(ctx, [](AVFormatContext* c) { avformat_close_input(&c); });
  if (avformat_find_stream_info(ctx, nullptr) < 0) return std::nullopt;
  ProbedFile file;
  // The container's duration is in microseconds, so 1500000 becomes 1.5; an unknown one is
  // reported as 0.
  file.duration = ctx->duration != AV_NOPTS_VALUE ? ctx->duration / double(AV_TIME_BASE) : 0;
  // An empty key with the ignore-suffix flag matches each entry, and passing the previous entry
  // continues the walk from there.
  const AVDictionaryEntry* entry = nullptr;
  while ((entry = av_dict_get(ctx->metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) file.metadata[entry->key] = entry->value;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVStream* st = ctx->streams[i];
    ProbedStream s;
    s.type = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? "video" : st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? "audio" : "other";
    s.codec = avcodec_get_name(st->codecpar->codec_id);
    s.width = st->codecpar->width;
    s.height = st->codecpar->height;
    // A zero denominator means no known rate and would make the division meaningless.
    s.frameRate = st->avg_frame_rate.den ? av_q2d(st->avg_frame_rate) : 0;
    s.duration = st->duration != AV_NOPTS_VALUE ? st->duration * av_q2d(st->time_base) : 0;
    s.sampleRate = st->codecpar->sample_rate;
    s.channels = st->codecpar->ch_layout.nb_channels;
    s.rotation = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr) != nullptr;
    s.profile = st->codecpar->profile;
    s.bitRate = st->codecpar->bit_rate;
    s.firstTime = -1;
    file.streams.push_back(s);
  }
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(ctx, packet) >= 0) {
    ProbedStream& s = file.streams[static_cast<size_t>(packet->stream_index)];
    // The -1 set above means no packet yet. A negative time is also replaced by the next packet's,
    // so the result is the first time at or after zero, if there is one.
    if (s.firstTime < 0) s.firstTime = packet->pts * av_q2d(ctx->streams[packet->stream_index]->time_base);
    ++s.packets;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  // Fast start: "moov" comes before "mdat".
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t head[8];
    long at = 0;
    while (std::fseek(f, at, SEEK_SET) == 0 && std::fread(head, 1, 8, f) == 8) {
      // A box starts with its big-endian size, which includes these 8 bytes, and then its type.
      // After a 32-byte first box the next is read at 32. Sizes below 8 are special forms that
      // cannot be stepped over this way, so the walk ends there.
      const uint32_t size = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
      if (!std::memcmp(head + 4, "moov", 4)) { file.headerFirst = true; break; }
      if (!std::memcmp(head + 4, "mdat", 4) || size < 8) break;
      at += size;
    }
    std::fclose(f);
  }
  return file;
}

std::vector<std::shared_ptr<CGImage>> MediaFixtures::decodeVideoFrames(const std::string& path, int limit) {
  std::vector<std::shared_ptr<CGImage>> images;
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return images;
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(ctx, [](AVFormatContext* c) { avformat_close_input(&c); });
  if (avformat_find_stream_info(ctx, nullptr) < 0) return images;
  const int index = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return images;
  const AVCodec* codec = avcodec_find_decoder(ctx->streams[index]->codecpar->codec_id);
  AVCodecContext* dec = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(dec, ctx->streams[index]->codecpar);
  if (avcodec_open2(dec, codec, nullptr) < 0) {
    avcodec_free_context(&dec);
    return images;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* sws = nullptr;
  // Converts each ready frame to tightly packed RGBA until `limit` pictures are held.
  auto take = [&] {
    while (avcodec_receive_frame(dec, frame) >= 0 && static_cast<int>(images.size()) < limit) {
      // The scaler's vector code may write past the last row's end: room for one more row.
      const size_t bytes = static_cast<size_t>(frame->width) * frame->height * 4;
      std::vector<uint8_t> rgba(bytes + static_cast<size_t>(frame->width) * 4 + 64);
      // Reuses the scaler while size and format stay the same, and replaces it when they change.
      sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                                 frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
      uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
      int stride[4] = {frame->width * 4, 0, 0, 0};
      sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
      // Cuts off the spare room, so the image gets exactly width x height x 4 bytes.
      rgba.resize(bytes);
      images.push_back(CGImage::withPixels(frame->width, frame->height, std::move(rgba)));
    }
  };
  while (av_read_frame(ctx, packet) >= 0 && static_cast<int>(images.size()) < limit) {
    if (packet->stream_index == index && avcodec_send_packet(dec, packet) >= 0) take();
    av_packet_unref(packet);
  }
  // Frames held back for reordering come out only after this flush; when the limit is already
  // reached, take() adds none.
  avcodec_send_packet(dec, nullptr);
  take();
  sws_freeContext(sws);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&dec);
  return images;
}

int MediaFixtures::frameNumberOf(const CGImage& image) {
  // The fixture's layout, scaled from its 96-point-wide reference frame.
  const double sx = image.width() / 96.0, sy = image.height() / 64.0;
  // The middle of the 16-high row of blocks: 40 in a 64-high frame, 80 in an image twice that
  // size.
  const int y = static_cast<int>((32 + 8) * sy);
  int number = 0;
  for (int bit = 0; bit < kBits; ++bit) {
    // The middle of each block, away from edges blurred by coding or scaling: bit 2 is read at x =
    // 36, or 72 at double width.
    const int x = static_cast<int>((16 + bit * kBlock + kBlock / 2) * sx);
    const auto p = image.pixelAt(x, y);
    const int luma = (p[0] + p[1] + p[2]) / 3;
    if (luma > 90 && luma < 170) return -1;  // neither black nor white: not a block
    if (luma >= 170) number |= 1 << bit;
  }
  return number;
}

// Reads a little inside the corner and uses loose thresholds, since lossy coding shifts the
// colours.
bool MediaFixtures::topLeftIsRed(const CGImage& image) {
  const auto p = image.pixelAt(2, 2);
  return p[0] > 180 && p[1] < 80 && p[2] < 80;
}

// Counts rising zero crossings in the first channel; n of them span n - 1 periods. At 8000 Hz,
// five crossings over 32 frames give 4 * 8000 / 32 = 1000 Hz. Fewer than two, as in silence,
// answer 0. `channels` must not be zero.
double MediaFixtures::toneFrequency(const std::vector<int16_t>& pcm, int channels, int sampleRate) {
  int64_t crossings = 0, first = -1, last = -1;
  const int64_t frames = static_cast<int64_t>(pcm.size()) / channels;
  for (int64_t i = 1; i < frames; ++i)
    if (pcm[static_cast<size_t>((i - 1) * channels)] < 0 && pcm[static_cast<size_t>(i * channels)] >= 0) {
      if (first < 0) first = i;
      last = i;
      ++crossings;
    }
  if (crossings < 2) return 0;
  return (crossings - 1) * static_cast<double>(sampleRate) / static_cast<double>(last - first);
}
