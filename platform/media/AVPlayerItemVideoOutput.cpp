/*
 * Hands out the pictures of an item's first video track on request. A caller turns a clock time
 * into an item time, asks whether a new picture is due and copies it; both questions go through
 * `seekCursor()`, which moves one forward decoder to that time. `copiedTime_` remembers the last
 * picture taken, so the same one is not reported as new again. Separately, a requested
 * notification waits until the item's time moves and then reaches the delegate once.
 */
#include "platform/media/AVPlayerItemVideoOutput.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/TrackFrameCursor.h"

namespace {
constexpr int32_t kTimescale = 1000000;
// Further ahead than this a fresh decode from the nearest key frame beats decoding through.
constexpr double kLongestDecodeAhead = 2.0;
}  // namespace

std::shared_ptr<AVPlayerItemVideoOutput> AVPlayerItemVideoOutput::initWithPixelBufferAttributes(uint32_t pixelFormat,
                                                                                               CVPixelBufferSize size) {
  return std::make_shared<AVPlayerItemVideoOutput>(pixelFormat, size);
}

AVPlayerItemVideoOutput::AVPlayerItemVideoOutput(uint32_t pixelFormat, CVPixelBufferSize size)
    : pixelFormat_(pixelFormat), size_(size) {}

AVPlayerItemVideoOutput::~AVPlayerItemVideoOutput() = default;

void AVPlayerItemVideoOutput::setDelegate(const std::shared_ptr<AVPlayerItemOutputPullDelegate>& delegate,
                                          std::shared_ptr<DispatchQueue> queue) {
  delegate_ = delegate;
  delegateQueue_ = std::move(queue);
}

void AVPlayerItemVideoOutput::attach(std::weak_ptr<AVPlayerItem> item) {
  item_ = std::move(item);
  // The decoder and both times belong to the previous item, so they are dropped even when the
  // output is only detached.
  cursor_.reset();
  cursorTime_ = copiedTime_ = kCMTimeInvalid;
}

void AVPlayerItemVideoOutput::requestNotificationOfMediaDataChangeWithAdvanceInterval(double) {
  notificationRequested_ = true;
  // If the item is already moving the notification is queued now; otherwise the request stays
  // pending until the player publishes a positive rate.
  timebaseChanged();
}

void AVPlayerItemVideoOutput::timebaseChanged() {
  auto item = item_.lock();
  if (!notificationRequested_ || !item || item->timebaseRate() <= 0) return;
  // Cleared before queueing, so later timebase changes do not repeat the call for the same
  // request.
  notificationRequested_ = false;
  auto queue = delegateQueue_ ? delegateQueue_ : DispatchQueue::main();
  queue->async([weak = weakAs<AVPlayerItemVideoOutput>()] {
    auto self = weak.lock();
    // Looked up at delivery, so a delegate that has gone away by then is skipped.
    auto delegate = self ? self->delegate_.lock() : nullptr;
    if (delegate) delegate->outputMediaDataWillChange(*self);
  });
}

CMTime AVPlayerItemVideoOutput::itemTimeForHostTime(double hostTime) const {
  auto item = item_.lock();
  if (!item) return kCMTimeInvalid;
  return CMTimeMakeWithSeconds(item->timeAtHostTime(hostTime), kTimescale);
}

bool AVPlayerItemVideoOutput::seekCursor(const CMTime& itemTime) {
  auto item = item_.lock();
  // Items made from a URL have no asset and so give no pictures. Invalid, indefinite and infinite
  // times are refused too.
  if (!item || !item->asset() || !CMTIME_IS_NUMERIC(itemTime)) return false;
  const auto tracks = item->asset()->tracksWithMediaType(AVMediaTypeVideo);
  if (tracks.empty()) return false;
  // Requests are held one millisecond short of this: 12 seconds in a 10-second asset becomes
  // 9.999, which is still inside the range being decoded.
  const CMTime end = item->asset()->duration();
  // Past the end the last picture stays on screen.
  const CMTime time = CMTimeMinimum(itemTime, CMTimeSubtract(end, CMTimeMake(1, 1000)));
  // The decoder is only moved forward. From 3.0, a request for 2.9 starts a new one, 4.5 decodes
  // through, and 5.5 starts a new one because it is 2.5 seconds ahead.
  const bool behind = CMTIME_IS_VALID(cursorTime_) && time < cursorTime_;
  const bool farAhead = CMTIME_IS_VALID(cursorTime_) && CMTimeGetSeconds(time) - CMTimeGetSeconds(cursorTime_) > kLongestDecodeAhead;
  if (!cursor_ || behind || farAhead) {
    const CMTime start = CMTimeMaximum(time, kCMTimeZero);
    // Pooled pictures: the screen wraps each one as it is handed out and lets it go, so the
    // next frames decode into the same few buffers instead of new zeroed ones.
    cursor_ = std::make_unique<TrackFrameCursor>(tracks.front(), CMTimeRangeFromTimeToTime(start, end), pixelFormat_,
                                                 size_, true);
  }
  cursorTime_ = time;
  if (cursor_->advanceTo(time)) {
    // Without a cursor the next request builds a fresh one instead of continuing after the
    // failure.
    cursor_.reset();
    return false;
  }
  return cursor_->current().has_value();
}

bool AVPlayerItemVideoOutput::hasNewPixelBufferForItemTime(const CMTime& itemTime) {
  if (!seekCursor(itemTime)) return false;
  // Compares the picture's own time, not the requested one. At 30 frames a second, requests for
  // 1.010 and 1.020 both land on the picture at 1.000, so after copying it the second answers
  // false.
  return !CMTIME_IS_VALID(copiedTime_) || cursor_->current()->time != copiedTime_;
}

std::shared_ptr<CVPixelBuffer> AVPlayerItemVideoOutput::copyPixelBufferForItemTime(const CMTime& itemTime,
                                                                                   CMTime* displayTime) {
  if (!seekCursor(itemTime)) return nullptr;
  const auto& frame = *cursor_->current();
  // Only copying marks a picture as taken; asking whether there is a new one does not.
  copiedTime_ = frame.time;
  if (displayTime) *displayTime = frame.time;
  return frame.buffer;
}
