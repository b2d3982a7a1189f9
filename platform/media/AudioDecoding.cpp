/*
 * Decodes the whole of one audio stream and counts the samples, so the duration comes from the
 * sound itself and not from the container's header. Both entry points fill a Session, which owns
 * the FFmpeg objects, and share decode(). Bytes in memory reach FFmpeg through a read and a seek
 * callback, a file through its path.
 */
#include "platform/media/AudioDecoding.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/media/AVURLAsset.h"
#include "platform/media/FFmpegSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// The bytes are borrowed and must outlive the decoding. The position stays between 0 and their
// size.
struct Memory {
  const std::vector<uint8_t>* bytes;
  int64_t at = 0;
};

// Gives what is left when less than asked for remains: at 8 of 10 bytes, a request for 4 returns
// 2. The next call returns the end-of-file code, as FFmpeg does not take 0 for the end.
int readMemory(void* opaque, uint8_t* buf, int size) {
  auto* m = static_cast<Memory*>(opaque);
  const int64_t left = int64_t(m->bytes->size()) - m->at;
  if (left <= 0) return AVERROR_EOF;
  const int n = int(std::min<int64_t>(left, size));
  std::memcpy(buf, m->bytes->data() + m->at, size_t(n));
  m->at += n;
  return n;
}

int64_t seekMemory(void* opaque, int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(opaque);
  const int64_t size = int64_t(m->bytes->size());
  // This is a question about the length and must not move the position.
  if (whence == AVSEEK_SIZE) return size;
  int64_t to = (whence & ~AVSEEK_FORCE) == SEEK_CUR ? m->at + offset : (whence & ~AVSEEK_FORCE) == SEEK_END ? size + offset : offset;
  // Seeking to exactly the size is allowed, and the next read then reports the end. A target out
  // of range leaves the position as it was.
  if (to < 0 || to > size) return -1;
  m->at = to;
  return to;
}

NSError failure(int64_t code, const std::string& what) {
  return NSError::make(AVFoundationErrorDomain, code, what);
}

// Frees what it holds on every return from the decoding, errors included. The input is closed
// before the I/O context it reads from. A custom I/O context is not freed by that closing, and its
// buffer is freed through io because FFmpeg may have replaced the first one.
struct Session {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVIOContext* io = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  ~Session() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }
};

Result<DecodedAudio> decode(Session& s, const char* url) {
  static std::once_flag quiet;
  // The log level holds for the whole process, so setting it once is enough.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });  // failures come back as errors
  if (ffmpeg::openFormatInput(&s.format, url) < 0) return failure(AVErrorUnknown, "cannot open the media");
  if (avformat_find_stream_info(s.format, nullptr) < 0) return failure(AVErrorFileFormatNotRecognized, "no stream information");
  const AVCodec* decoder = nullptr;
  const int stream = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (stream < 0 || !decoder) return failure(AVErrorFileFormatNotRecognized, "no audio stream");
  s.codec = avcodec_alloc_context3(decoder);
  if (!s.codec || avcodec_parameters_to_context(s.codec, s.format->streams[stream]->codecpar) < 0 ||
      avcodec_open2(s.codec, decoder, nullptr) < 0)
    return failure(AVErrorFileFormatNotRecognized, "the audio cannot be decoded");
  DecodedAudio out;
  int failures = 0;
  // One packet may yield several frames, so this reads until the decoder has no more to give. The
  // rate and channel count left at the end are those of the last frame.
  auto drain = [&] {
    while (avcodec_receive_frame(s.codec, s.frame) == 0) {
      out.frames += s.frame->nb_samples;
      out.sampleRate = s.frame->sample_rate;
      out.channels = s.frame->ch_layout.nb_channels;
    }
  };
  while (av_read_frame(s.format, s.packet) >= 0) {
    if (s.packet->stream_index == stream) {
      if (avcodec_send_packet(s.codec, s.packet) < 0) ++failures;
      drain();
    }
    // Each packet read holds a reference, those of other streams too, and must be released before
    // the next read.
    av_packet_unref(s.packet);
  }
  // A null packet tells the decoder that the input is over, so it gives out the frames it still
  // holds; without it the end of the sound could be missing from the count.
  avcodec_send_packet(s.codec, nullptr);
  drain();
  // Also keeps the division below from a zero rate. 110250 frames at 44100 a second make 2.5 s.
  if (out.frames == 0 || out.sampleRate <= 0) return failure(AVErrorFileFormatNotRecognized, "nothing decodes");
  (void)failures;  // a few damaged packets still play, as on the phone
  out.duration = double(out.frames) / out.sampleRate;
  return out;
}

}  // namespace

Result<DecodedAudio> AudioDecoding::decodeFile(const std::string& path) {
  Session s;
  return decode(s, path.c_str());
}

Result<DecodedAudio> AudioDecoding::decodeBytes(const std::vector<uint8_t>& bytes) {
  Session s;
  Memory memory{&bytes};
  constexpr int kBuffer = 32768;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kBuffer));
  s.io = avio_alloc_context(buffer, kBuffer, 0, &memory, readMemory, nullptr, seekMemory);
  // Allocated before the opening so that the memory reader can be attached first; decode() then
  // needs no URL.
  s.format = avformat_alloc_context();
  if (!s.io || !s.format) return failure(AVErrorUnknown, "out of memory");
  s.format->pb = s.io;
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  return decode(s, nullptr);
}
