#pragma once
// Private to platform/media: owners of the media libraries' objects and the small helpers
// the asset, the reader, the writer and the transcoder share. Not for other folders.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/media/CMTime.h"

class MediaSourceProbe;

namespace ffmpeg {
struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleCloser {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameCloser>;
using Packet = std::unique_ptr<AVPacket, PacketCloser>;
using Scaler = std::unique_ptr<SwsContext, ScaleCloser>;

// Failures come back as errors, not as the library's log lines: called before its work.
void quietLogs();
// "what: the library's text for code".
std::string describe(const std::string& what, int code);
// Tracks are numbered by the container's id, else by position from 1.
int64_t trackIDOfStream(const AVFormatContext& ctx, unsigned index);
// The stream index of a track id, or -1.
int streamOfTrackID(const AVFormatContext& ctx, int64_t trackID);
// avformat_open_input, but a local file (an absolute path) that is no regular file we can
// read is refused with AVERROR(EINVAL) first: the library would wait on a fifo.
int openFormatInput(AVFormatContext** context, const char* url);
// Opens and probes a file; null with `error` set when it is no media. With the probe an
// asset made of it, the file is not probed again.
Input openInput(const std::string& path, NSError& error, const char* domain, int64_t code,
                const MediaSourceProbe* probe = nullptr);
// A decoder for the stream, multi-threaded; null when none opens.
Codec openDecoder(const AVStream& stream);
// Stream ticks and media times.
CMTime timeOf(int64_t value, AVRational base);
int64_t ticksOf(const CMTime& time, AVRational base);
}  // namespace ffmpeg
