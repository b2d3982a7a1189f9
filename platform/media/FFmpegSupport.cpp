/*
 * Opens containers and decoders, and converts between stream ticks and CMTime. Opened objects are
 * handed to owning pointers at once, so an early return on failure frees them. openInput silences
 * the library's log before its first call and reports failures through NSError.
 */
#include "platform/media/FFmpegSupport.h"

#include <cerrno>
#include <mutex>

#include "platform/foundation/FileUtil.h"
#include "platform/media/MediaSourceProbe.h"

namespace ffmpeg {
int openFormatInput(AVFormatContext** context, const char* url) {
  if (url && url[0] == '/' && readableFileError(url)) return AVERROR(EINVAL);
  return avformat_open_input(context, url, nullptr, nullptr);
}

void quietLogs() {
  // The log level is global to the process, so it is set once, whichever thread comes first.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

std::string describe(const std::string& what, int code) {
  if (code >= 0) return what;
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return what + ": " + text;
}

int64_t trackIDOfStream(const AVFormatContext& ctx, unsigned index) {
  const AVStream& st = *ctx.streams[index];
  // An id of 0 counts as none given. Adding 1 gives the stream at index 0 track id 1, so positions
  // do not produce 0.
  return st.id ? st.id : static_cast<int64_t>(index + 1);
}

int streamOfTrackID(const AVFormatContext& ctx, int64_t trackID) {
  for (unsigned i = 0; i < ctx.nb_streams; ++i)
    if (trackIDOfStream(ctx, i) == trackID) return static_cast<int>(i);
  return -1;
}

Input openInput(const std::string& path, NSError& error, const char* domain, int64_t code,
                const MediaSourceProbe* probe) {
  quietLogs();
  AVFormatContext* raw = nullptr;
  int rc = openFormatInput(&raw, path.c_str());
  // Nothing to close here: a failed open leaves no context behind.
  if (rc < 0) {
    error = NSError::make(domain, code, describe("cannot open " + path, rc));
    return nullptr;
  }
  // From here `input` owns the context, and the failure return below closes it.
  Input input(raw);
  if (probe && probe->applyTo(*raw, path)) return input;
  if ((rc = avformat_find_stream_info(raw, nullptr)) < 0) {
    error = NSError::make(domain, code, describe("no media in " + path, rc));
    return nullptr;
  }
  return input;
}

Codec openDecoder(const AVStream& stream) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!codec) return nullptr;
  Codec context(avcodec_alloc_context3(codec));
  if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) return nullptr;
  context->pkt_timebase = stream.time_base;
  // 0 lets the library choose the number of threads; it has to be set before avcodec_open2.
  context->thread_count = 0;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

CMTime timeOf(int64_t value, AVRational base) {
  if (base.num == 1 && base.den > 0) return CMTimeMake(value, base.den);
  // Bases such as 1001/30000 have no whole number of ticks per second, so they go through seconds:
  // one tick becomes 3003/90000.
  return CMTimeMakeWithSeconds(value * av_q2d(base), 90000);
}

int64_t ticksOf(const CMTime& time, AVRational base) {
  if (!CMTIME_IS_NUMERIC(time)) return AV_NOPTS_VALUE;
  // PASS_MINMAX lets the extreme 64-bit values through unscaled. 1/25 in a base of 1/12800 gives
  // 512.
  return av_rescale_q_rnd(time.value, AVRational{1, time.timescale}, base,
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}
}  // namespace ffmpeg
