/*
 * Turns one track's samples into packets of the writer's file and paces the caller against the
 * writer's other tracks. open gives the encoder a callback that hands packets to the writer,
 * appendSampleBuffer feeds it and markAsFinished drains it. A data request is a chain of queue
 * turns: a turn runs the block and posts the next, or parks itself with the writer's interleaving.
 * The writer is held weakly, and a lost writer counts as one that has stopped.
 */
#include "platform/media/AVAssetWriterInput.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AVAssetWriter.h"
#include "platform/media/AVError.h"
#include "platform/media/AVMediaFormat.h"
#include "platform/media/MediaEncoder.h"

std::shared_ptr<AVAssetWriterInput> AVAssetWriterInput::assetWriterInputWithVideoSettings(const AVVideoSettings& settings) {
  return std::make_shared<AVAssetWriterInput>(AVMediaTypeVideo, settings, std::nullopt);
}

std::shared_ptr<AVAssetWriterInput> AVAssetWriterInput::assetWriterInputWithAudioSettings(const AVAudioSettings& settings) {
  return std::make_shared<AVAssetWriterInput>(AVMediaTypeAudio, std::nullopt, settings);
}

AVAssetWriterInput::AVAssetWriterInput(std::string mediaType, std::optional<AVVideoSettings> video,
                                       std::optional<AVAudioSettings> audio)
    : mediaType_(std::move(mediaType)), videoSettings_(std::move(video)), audioSettings_(std::move(audio)) {}

AVAssetWriterInput::~AVAssetWriterInput() = default;

// Video settings decide when both are present. The limits are inclusive, so 2 by 8192 passes and 1
// by 100 does not. With neither kind the answer is false; open relies on one being set, since its
// audio branch dereferences without a test.
bool AVAssetWriterInput::canEncode() const {
  if (videoSettings_)
    return videoSettings_->codec == AVVideoCodecTypeH264 && videoSettings_->width >= 2 && videoSettings_->height >= 2 &&
           videoSettings_->width <= 8192 && videoSettings_->height <= 8192;
  if (audioSettings_)
    return audioSettings_->formatID == kAudioFormatMPEG4AACID && audioSettings_->sampleRate >= 8000 &&
           audioSettings_->sampleRate <= 96000 && audioSettings_->numberOfChannels >= 1 &&
           audioSettings_->numberOfChannels <= 2;
  return false;
}

std::optional<NSError> AVAssetWriterInput::open(AVFormatContext& output) {
  // Weak, because the writer owns the input and the input owns the encoder: a strong pointer kept
  // in the encoder's callback would close a cycle. Packets arriving after the writer is gone are
  // refused with false.
  std::weak_ptr<AVAssetWriter> writer = writer_;
  auto write = [writer](AVPacket* packet) {
    auto owner = writer.lock();
    return owner && owner->writePacket(packet);
  };
  auto encoder = videoSettings_ ? MediaEncoder::openVideo(output, *videoSettings_, write)
                                : MediaEncoder::openAudio(output, *audioSettings_, write);
  if (!encoder.ok()) return encoder.error();
  // Only the handover is locked, so threads asking about readiness do not wait while the encoder
  // opens.
  std::lock_guard lock(mutex_);
  encoder_ = std::move(encoder).value();
  return std::nullopt;
}

bool AVAssetWriterInput::isReadyForMoreMediaData() const {
  auto writer = writer_.lock();
  {
    std::lock_guard lock(mutex_);
    if (!writer || finished_ || !encoder_) return false;
  }
  return writer->isWriting() && writer->interleaving().mayTake(lane_);
}

bool AVAssetWriterInput::isFinished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

// One request: owned only by the queue's pending turn, so it ends with the last turn.
struct AVAssetWriterInput::Request {
  std::weak_ptr<AVAssetWriterInput> input;
  std::weak_ptr<DispatchQueue> queue;
  std::function<void()> block;

  static void turn(const std::shared_ptr<Request>& request) {
    auto input = request->input.lock();
    auto queue = request->queue.lock();
    if (!input || !queue) return;
    if (!input->isReadyForMoreMediaData()) {
      // The state may have changed since the test above, so it is asked again. On Later the wake
      // closure carries the request, which keeps it alive without a turn on the queue.
      switch (input->turnAfterOthers([request] { post(request); })) {
        case MediaInterleaving::Turn::Later:
          return;  // posted again once the other inputs have caught up
        case MediaInterleaving::Turn::Now:
          break;  // they caught up meanwhile
        case MediaInterleaving::Turn::Never:
          // The writer stopped with the input unfinished: one last call lets the block see it.
          if (!input->isFinished()) request->block();
          return;
      }
    }
    request->block();
    // Posted even if the block has just finished the input: the next turn then finds it not ready,
    // gets Never and ends without calling the block.
    post(request);
  }

  static void post(const std::shared_ptr<Request>& request) {
    if (auto queue = request->queue.lock()) queue->async([request] { turn(request); });
  }
};

MediaInterleaving::Turn AVAssetWriterInput::turnAfterOthers(std::function<void()> wake) {
  auto writer = writer_.lock();
  // Tested before the interleaving is asked, so no wake is left behind for an input that can take
  // nothing more.
  if (!writer || isFinished() || !writer->isWriting()) return MediaInterleaving::Turn::Never;
  return writer->interleaving().turnFor(lane_, std::move(wake));
}

void AVAssetWriterInput::requestMediaDataWhenReadyOnQueue(const std::shared_ptr<DispatchQueue>& queue,
                                                          std::function<void()> block) {
  if (!queue || !block) return;
  // Each turn runs the block once and posts the next, so other work on the queue (a cancel)
  // gets its turn in between.
  auto request = std::make_shared<Request>(Request{weak_from_this(), queue, std::move(block)});
  // Posted without a readiness test. If this turn runs before writing starts, it gets Never: the
  // block runs once and the request is over.
  queue->async([request] { Request::turn(request); });
}

bool AVAssetWriterInput::appendSampleBuffer(const CMSampleBuffer& sample) {
  auto writer = writer_.lock();
  if (!writer || !writer->isWriting()) return false;
  // With a session start of 10 s, a sample stamped 12.5 s is encoded at 2.5 s. A result that is
  // not numeric, such as an invalid or infinite time, becomes zero.
  CMTime time = CMTimeSubtract(sample.presentationTimeStamp, writer->sessionStart());
  if (!CMTIME_IS_NUMERIC(time)) time = kCMTimeZero;
  {
    // Held through the encode so markAsFinished cannot drain the encoder halfway through a sample.
    // fail also runs under it, and the mutex is not recursive, so nothing fail does on this thread
    // may lock it again.
    std::lock_guard lock(mutex_);
    if (finished_ || !encoder_) return false;
    if (auto e = encoder_->encode(sample, time)) {
      writer->fail(*e);
      return false;
    }
  }
  writer->interleaving().took(lane_, CMTimeGetSeconds(time));
  // Asked again because the writer may have stopped during the encode; the caller then gets false
  // although the sample went in.
  return writer->isWriting();
}

void AVAssetWriterInput::markAsFinished() {
  auto writer = writer_.lock();
  std::lock_guard lock(mutex_);
  if (finished_) return;
  // Set before the drain, so a second call returns early and the encoder is finished at most once.
  // The flag stays set even when there is no encoder or the writer has stopped.
  finished_ = true;
  if (writer) writer->interleaving().finish(lane_);  // the others go on while the encoder drains
  if (!encoder_ || !writer || !writer->isWriting()) return;
  if (auto e = encoder_->finish()) writer->fail(*e);
}
