/*
 * Decodes a video track piece by piece and hands out pictures stamped with track time. The
 * constructor cuts the track's segments to the window, and next() serves ready_ first, opens the
 * following piece once the current one is finished, and otherwise has decodeMore() feed the
 * decoder. Decoded pictures pass through take(), which drops, holds or queues them, with before_
 * holding the candidate for the picture on screen at the piece's start. finished_ begins as true,
 * so the first next() opens a piece before anything is decoded.
 */
#include "platform/media/TrackVideoFrames.h"

#include "platform/media/AVError.h"

namespace {
std::vector<AVAssetTrackSegment> partsInside(const AVAssetTrack& track, const CMTimeRange& window) {
  std::vector<AVAssetTrackSegment> parts;
  for (const auto& segment : track.segments) {
    if (segment.empty) continue;
    // A segment partly outside the window is cut, and its source range is worked out again from
    // the cut target so that both describe the same stretch. One that merely touches the window
    // has zero duration left and is dropped.
    const CMTimeRange target = CMTimeRangeGetIntersection(segment.target, window);
    if (target.duration <= kCMTimeZero) continue;
    AVAssetTrackSegment part = segment;
    part.target = target;
    part.source = AVAssetTrackSegmentSourceOf(segment, target);
    parts.push_back(part);
  }
  return parts;
}
}  // namespace

TrackVideoFrames::TrackVideoFrames(AVAssetTrack track, const CMTimeRange& window, uint32_t pixelFormat,
                                   CVPixelBufferSize size, bool reuseBuffers)
    : track_(std::move(track)),
      pixelFormat_(pixelFormat),
      size_(size),
      reuseBuffers_(reuseBuffers),
      parts_(partsInside(track_, window)) {}

std::optional<TrackVideoFrames::Frame> TrackVideoFrames::next(std::optional<NSError>& error) {
  for (;;) {
    if (!ready_.empty()) {
      Frame frame = std::move(ready_.front());
      ready_.pop_front();
      return frame;
    }
    if (finished_) {
      // False with no error set means the pieces have run out; with an error set it is a failure.
      if (!openNextSegment(error)) return std::nullopt;
      continue;
    }
    if (auto failure = decodeMore()) {
      error = failure;
      return std::nullopt;
    }
  }
}

bool TrackVideoFrames::openNextSegment(std::optional<NSError>& error) {
  if (nextPart_ >= parts_.size()) return false;
  // The index moves on before the file is opened, so a piece that fails to open is not tried again
  // by a later next().
  part_ = parts_[nextPart_++];
  NSError failure;
  input_ = ffmpeg::openInput(part_.sourcePath, failure, AVFoundationErrorDomain, AVErrorFileFormatNotRecognized,
                             part_.sourceProbe.get());
  if (!input_) {
    error = failure;
    return false;
  }
  stream_ = ffmpeg::streamOfTrackID(*input_, part_.sourceTrackID);
  decoder_ = stream_ >= 0 ? ffmpeg::openDecoder(*input_->streams[stream_]) : nullptr;
  if (!decoder_) {
    error = NSError::make(AVFoundationErrorDomain, AVErrorDecodeFailed, "cannot decode the video of " + part_.sourcePath);
    return false;
  }
  // The demuxer then skips packets of the other streams, which would be read for nothing.
  for (unsigned i = 0; i < input_->nb_streams; ++i)
    if (static_cast<int>(i) != stream_) input_->streams[i]->discard = AVDISCARD_ALL;
  const AVStream* st = input_->streams[stream_];
  const int64_t start = ffmpeg::ticksOf(part_.source.start, st->time_base);
  // Decoding has to begin at a key frame, so the seek lands at or before the start. The extra
  // pictures this yields go to before_ in take().
  if (start > 0) av_seek_frame(input_.get(), stream_, start, AVSEEK_FLAG_BACKWARD);
  draining_ = false;
  finished_ = false;
  emitted_ = false;
  before_.reset();
  return true;
}

std::optional<NSError> TrackVideoFrames::decodeMore() {
  ffmpeg::Frame frame(av_frame_alloc());
  ffmpeg::Packet packet(av_packet_alloc());
  while (ready_.empty() && !finished_) {
    int rc = avcodec_receive_frame(decoder_.get(), frame.get());
    if (rc >= 0) {
      take(*frame);
      av_frame_unref(frame.get());
      continue;
    }
    if (rc == AVERROR_EOF) {
      finished_ = true;
      break;
    }
    if (rc != AVERROR(EAGAIN)) return NSError::make(AVFoundationErrorDomain, AVErrorDecodeFailed, ffmpeg::describe("cannot decode the video", rc));
    if (draining_) {
      finished_ = true;
      break;
    }
    rc = av_read_frame(input_.get(), packet.get());
    if (rc == AVERROR_EOF) {
      draining_ = true;
      // A null packet tells the decoder that input is over, so it gives up the pictures it kept
      // back for reordering.
      avcodec_send_packet(decoder_.get(), nullptr);
      continue;
    }
    if (rc < 0) return NSError::make(AVFoundationErrorDomain, AVErrorDecodeFailed, ffmpeg::describe("cannot read the video", rc));
    if (packet->stream_index == stream_) {
      rc = avcodec_send_packet(decoder_.get(), packet.get());
      // A damaged packet costs its own pictures and decoding goes on.
      if (rc < 0 && rc != AVERROR_INVALIDDATA && rc != AVERROR(EAGAIN))
        return NSError::make(AVFoundationErrorDomain, AVErrorDecodeFailed, ffmpeg::describe("cannot decode the video", rc));
    }
    av_packet_unref(packet.get());
  }
  // Covers a file that ends before any picture at or after the start: with a source start of 5.0 s
  // and a last picture at 4.8 s, that picture is shown at the target's start.
  if (finished_ && !emitted_ && before_) {  // the segment lies inside one long picture
    before_->time = part_.target.start;
    ready_.push_back(std::move(*before_));
    before_.reset();
    emitted_ = true;
  }
  if (finished_) {
    decoder_.reset();
    input_.reset();
  }
  return std::nullopt;
}

// Sorts one decoded picture by its source time. For a source range of 2.0 to 4.0 s, a picture at
// 1.96 is held in before_; one at 2.02 first sends out the held one at the target's start, then
// itself. One at exactly 2.0 makes the held one needless, and one at 4.0 ends the piece, as the
// end is exclusive.
void TrackVideoFrames::take(const AVFrame& frame) {
  if (finished_) return;
  const AVStream* st = input_->streams[stream_];
  const int64_t pts = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
  if (pts == AV_NOPTS_VALUE) return;
  const CMTime time = ffmpeg::timeOf(pts, st->time_base);
  if (time >= CMTimeRangeGetEnd(part_.source)) {
    finished_ = true;
    if (!emitted_ && before_) {
      before_->time = part_.target.start;
      ready_.push_back(std::move(*before_));
      before_.reset();
      emitted_ = true;
    }
    return;
  }
  auto buffer = bufferOf(frame);
  if (!buffer) return;
  if (time < part_.source.start) {
    before_ = Frame{time, std::move(buffer)};
    return;
  }
  if (!emitted_ && before_ && time > part_.source.start) {
    before_->time = part_.target.start;
    ready_.push_back(std::move(*before_));
  }
  before_.reset();
  emitted_ = true;
  ready_.push_back({AVAssetTrackSegmentTargetOf(part_, time), std::move(buffer)});
}

// Returns null when no buffer can be had or filled, and take() then skips the picture.
std::shared_ptr<CVPixelBuffer> TrackVideoFrames::bufferOf(const AVFrame& frame) {
  if (!reuseBuffers_) return conversion_.bufferFromFrame(frame, pixelFormat_, size_);
  const bool sized = size_.width > 0 && size_.height > 0;
  const int width = sized ? size_.width : frame.width, height = sized ? size_.height : frame.height;
  // A stream may change its picture size midway, so the pool is rebuilt when the wanted size no
  // longer matches.
  if (!pool_ || pool_->width() != width || pool_->height() != height)
    pool_ = std::make_unique<CVPixelBufferPool>(width, height, pixelFormat_);
  auto buffer = pool_->createPixelBuffer();
  // Every pixel is written again, so the pool's old pixels never show.
  if (!buffer || !conversion_.fillBuffer(frame, *buffer)) return nullptr;
  return buffer;
}
