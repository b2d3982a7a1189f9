/*
 * Turns a track's edit list into a run of pieces, each with a fixed number of output frames, and
 * plays them in order. read() hands out samples or silence and calls fill() for pieces with sound;
 * fill() opens the file on first use, then pulls from the filter graph, which the decoder feeds
 * from the packets read. Samples beyond a request wait in the piece's queue. The frame count, not
 * the length of the decoded sound, decides where a piece ends.
 */
#include "platform/media/TrackAudioSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include "platform/media/AVError.h"
#include "platform/media/AVMutableAudioMix.h"
#include "platform/media/FFmpegSupport.h"

namespace {
struct GraphCloser {
  void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};

// Pieces take their length from the difference of two rounded positions, so rounding never adds
// up. Three pieces of 1/3 s at 8000 Hz get 2667, 2666 and 2667 frames, 8000 in all; rounding each
// duration would give 8001.
int64_t frameAt(const CMTime& time, int rate) {
  return static_cast<int64_t>(std::llround(CMTimeGetSeconds(time) * rate));
}

// The filters that make `tempo` times faster: atempo takes 0.5 to 100 per instance.
std::string tempoFilters(double tempo, const std::string& algorithm, int sourceRate) {
  if (std::fabs(tempo - 1) < 1e-9) return "";
  // asetrate only relabels the samples, which shifts speed and pitch together: at 44100 Hz and
  // tempo 2 they count as 88200 Hz, and aresample then leaves half as many at 44100.
  if (algorithm == AVAudioTimePitchAlgorithmVarispeed)
    return ",asetrate=" + std::to_string(static_cast<int>(std::lround(sourceRate * tempo))) + ",aresample=" +
           std::to_string(sourceRate);
  std::string chain;
  // A tempo of 0.2 becomes 0.5, 0.5 and 0.8, whose product is 0.2 again.
  while (tempo < 0.5) {
    chain += ",atempo=0.5";
    tempo /= 0.5;
  }
  char text[64];
  std::snprintf(text, sizeof text, ",atempo=%.9f", tempo);
  return chain + text;
}
}  // namespace

// Members are destroyed last to first, so the graph goes before the decoder and the input. The
// graph owns source and sink, which are therefore plain pointers.
struct TrackAudioSamples::Piece {
  AVAssetTrackSegment segment;  // target and source inside the window
  int64_t frames = 0;           // what its place holds
  int64_t given = 0;            // frames handed out
  bool opened = false, ended = false;
  ffmpeg::Input input;
  ffmpeg::Codec decoder;
  int stream = -1;
  std::unique_ptr<AVFilterGraph, GraphCloser> graph;
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  std::deque<int16_t> pending;  // filtered samples not handed out yet
};

// Cuts the segments to the window and to the track's end, and opens no file yet. The position `at`
// follows the end of the last piece, so a hole before the first segment becomes silence too, but
// nothing is added after the last one. Segments must come in time order for holes to be found.
TrackAudioSamples::TrackAudioSamples(AVAssetTrack track, const CMTimeRange& window, int sampleRate, int channels,
                                     std::string pitchAlgorithm)
    : sampleRate_(sampleRate), channels_(channels), pitchAlgorithm_(std::move(pitchAlgorithm)) {
  const CMTime end = CMTimeMinimum(CMTimeRangeGetEnd(window), CMTimeRangeGetEnd(track.timeRange));
  CMTime at = window.start;
  for (const auto& segment : track.segments) {
    const CMTimeRange target = CMTimeRangeGetIntersection(segment.target, CMTimeRangeFromTimeToTime(window.start, end));
    if (target.duration <= kCMTimeZero) continue;
    auto piece = std::make_unique<Piece>();
    piece->segment = segment;
    piece->segment.target = target;
    piece->segment.source = AVAssetTrackSegmentSourceOf(segment, target);
    if (at < target.start) {  // a hole in the edit list is silence
      auto gap = std::make_unique<Piece>();
      gap->segment.empty = true;
      gap->frames = frameAt(target.start, sampleRate) - frameAt(at, sampleRate);
      pieces_.push_back(std::move(gap));
    }
    piece->frames = frameAt(CMTimeRangeGetEnd(target), sampleRate) - frameAt(target.start, sampleRate);
    at = CMTimeRangeGetEnd(target);
    pieces_.push_back(std::move(piece));
  }
}

TrackAudioSamples::~TrackAudioSamples() = default;

int TrackAudioSamples::read(int16_t* out, int frames, std::optional<NSError>& error) {
  int written = 0;
  while (written < frames && current_ < pieces_.size()) {
    Piece& piece = *pieces_[current_];
    const int64_t left = piece.frames - piece.given;
    if (left <= 0) {
      // Pieces of no frames end here as well, without being opened. The reference `piece` dangles
      // from this line on.
      pieces_[current_].reset(new Piece());  // let go of its files and filters
      ++current_;
      continue;
    }
    const int count = static_cast<int>(std::min<int64_t>(left, frames - written));
    int16_t* to = out + static_cast<size_t>(written) * channels_;
    if (piece.segment.empty) {
      std::fill(to, to + static_cast<size_t>(count) * channels_, int16_t{0});
    } else {
      if (auto failure = fill(piece, count)) {
        error = failure;
        return 0;
      }
      // Counts samples, not frames; it falls short of the request only once the piece has ended.
      const size_t have = std::min(piece.pending.size(), static_cast<size_t>(count) * channels_);
      std::copy(piece.pending.begin(), piece.pending.begin() + static_cast<std::ptrdiff_t>(have), to);
      piece.pending.erase(piece.pending.begin(), piece.pending.begin() + static_cast<std::ptrdiff_t>(have));
      std::fill(to + have, to + static_cast<size_t>(count) * channels_, int16_t{0});  // short sources end in silence
    }
    // Silence counts as given too, so a short source does not pull later pieces forward.
    piece.given += count;
    written += count;
  }
  return written;
}

// Opens the file and its decoder, builds the filter graph for the piece's cut and tempo, and moves
// the input near the start of the cut. A track ID with no stream fails like a missing decoder.
std::optional<NSError> TrackAudioSamples::openPiece(Piece& piece) {
  piece.opened = true;
  NSError failure;
  piece.input = ffmpeg::openInput(piece.segment.sourcePath, failure, AVFoundationErrorDomain,
                                  AVErrorFileFormatNotRecognized, piece.segment.sourceProbe.get());
  if (!piece.input) return failure;
  piece.stream = ffmpeg::streamOfTrackID(*piece.input, piece.segment.sourceTrackID);
  piece.decoder = piece.stream >= 0 ? ffmpeg::openDecoder(*piece.input->streams[piece.stream]) : nullptr;
  auto decodeFailure = [&] {
    return NSError::make(AVFoundationErrorDomain, AVErrorDecodeFailed, "cannot decode the sound of " + piece.segment.sourcePath);
  };
  if (!piece.decoder) return decodeFailure();
  for (unsigned i = 0; i < piece.input->nb_streams; ++i)
    if (static_cast<int>(i) != piece.stream) piece.input->streams[i]->discard = AVDISCARD_ALL;
  const AVStream* st = piece.input->streams[piece.stream];
  const AVCodecContext* dec = piece.decoder.get();

  piece.graph.reset(avfilter_graph_alloc());
  char layout[128] = {0};
  // Some sources give only a channel count; the filter source needs a named layout, so two
  // channels become stereo.
  if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    AVChannelLayout fallback;
    av_channel_layout_default(&fallback, dec->ch_layout.nb_channels);
    av_channel_layout_describe(&fallback, layout, sizeof layout);
  } else {
    av_channel_layout_describe(&dec->ch_layout, layout, sizeof layout);
  }
  char args[512];
  std::snprintf(args, sizeof args, "time_base=%d/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s", st->time_base.num,
                st->time_base.den, dec->sample_rate, av_get_sample_fmt_name(dec->sample_fmt), layout);
  if (avfilter_graph_create_filter(&piece.source, avfilter_get_by_name("abuffer"), "in", args, nullptr,
                                   piece.graph.get()) < 0 ||
      avfilter_graph_create_filter(&piece.sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                   piece.graph.get()) < 0)
    return decodeFailure();
  const double sourceSeconds = CMTimeGetSeconds(piece.segment.source.duration);
  const double targetSeconds = CMTimeGetSeconds(piece.segment.target.duration);
  char chain[512];
  // atrim comes first because its bounds are in source time; asetpts then restarts the clock at
  // zero. Tempo is source over target: 4 s in a place of 2 s gives 2. The closing aformat fixes
  // the packed 16-bit layout that fill() copies from.
  std::snprintf(chain, sizeof chain, "atrim=start=%.9f:end=%.9f,asetpts=PTS-STARTPTS%s,aformat=sample_fmts=s16:sample_rates=%d:channel_layouts=%s",
                CMTimeGetSeconds(piece.segment.source.start), CMTimeGetSeconds(CMTimeRangeGetEnd(piece.segment.source)),
                tempoFilters(targetSeconds > 0 ? sourceSeconds / targetSeconds : 1, pitchAlgorithm_, dec->sample_rate).c_str(),
                sampleRate_, channels_ == 1 ? "mono" : "stereo");
  // The names are seen from the chain's outside: the source's open output feeds the chain's input,
  // and the chain's output feeds the sink. The names are duplicated because avfilter_inout_free
  // frees them.
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  outputs->name = av_strdup("in");
  outputs->filter_ctx = piece.source;
  inputs->name = av_strdup("out");
  inputs->filter_ctx = piece.sink;
  int rc = avfilter_graph_parse_ptr(piece.graph.get(), chain, &inputs, &outputs, nullptr);
  avfilter_inout_free(&inputs);
  avfilter_inout_free(&outputs);
  if (rc < 0 || avfilter_graph_config(piece.graph.get(), nullptr) < 0) return decodeFailure();
  // The backward seek lands at or before the start, and atrim drops the samples in between.
  const int64_t start = ffmpeg::ticksOf(piece.segment.source.start, st->time_base);
  if (start > 0) av_seek_frame(piece.input.get(), piece.stream, start, AVSEEK_FLAG_BACKWARD);
  return std::nullopt;
}

// Queues at least `wanted` frames unless the sound ends first, which is no error. Each turn asks
// the sink, then the decoder, then the file, and goes back to the sink after any progress, so the
// later stages run only when the earlier ones have nothing ready.
std::optional<NSError> TrackAudioSamples::fill(Piece& piece, int64_t wanted) {
  if (!piece.opened)
    if (auto failure = openPiece(piece)) return failure;
  ffmpeg::Frame frame(av_frame_alloc());
  ffmpeg::Packet packet(av_packet_alloc());
  const size_t needed = static_cast<size_t>(wanted) * channels_;
  while (piece.pending.size() < needed && !piece.ended) {
    int rc = av_buffersink_get_frame(piece.sink, frame.get());
    if (rc >= 0) {
      const auto* samples = reinterpret_cast<const int16_t*>(frame->data[0]);
      piece.pending.insert(piece.pending.end(), samples, samples + static_cast<size_t>(frame->nb_samples) * channels_);
      av_frame_unref(frame.get());
      continue;
    }
    if (rc == AVERROR_EOF) {
      piece.ended = true;
      break;
    }
    // The filters want more input: decode the next packet.
    rc = avcodec_receive_frame(piece.decoder.get(), frame.get());
    if (rc >= 0) {
      // atrim cuts by timestamp, so the frame needs one in the stream's time base, as declared to
      // the filter source.
      frame->pts = frame->best_effort_timestamp;
      if (av_buffersrc_add_frame_flags(piece.source, frame.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
        return NSError::make(AVFoundationErrorDomain, AVErrorDecodeFailed, "cannot filter the sound");
      av_frame_unref(frame.get());
      continue;
    }
    if (rc == AVERROR_EOF) {
      // A null frame marks the end of input; the filters then give up what they still hold before
      // the sink reports its end.
      if (av_buffersrc_add_frame(piece.source, nullptr) < 0) piece.ended = true;
      continue;
    }
    rc = av_read_frame(piece.input.get(), packet.get());
    if (rc == AVERROR_EOF) {
      // A null packet drains the decoder, which returns its delayed frames and then the end of
      // stream handled above.
      avcodec_send_packet(piece.decoder.get(), nullptr);
      continue;
    }
    if (rc < 0) return NSError::make(AVFoundationErrorDomain, AVErrorDecodeFailed, ffmpeg::describe("cannot read the sound", rc));
    if (packet->stream_index == piece.stream) avcodec_send_packet(piece.decoder.get(), packet.get());
    av_packet_unref(packet.get());
  }
  return std::nullopt;
}
