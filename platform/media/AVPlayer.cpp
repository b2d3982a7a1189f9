#include "platform/media/AVPlayer.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"

AVPlayer::~AVPlayer() {
  if (item_) item_->removeObserver(this);
}

void AVPlayer::replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item) {
  if (item_) item_->removeObserver(this);
  item_ = std::move(item);
  position_ = 0;
  anchor_ = Clock::now();
  ++generation_;
  if (!item_) return;
  // Playing asked before the item was ready starts from the moment it is.
  item_->addObserver(this, "status", [this](const std::string&) {
    if (item_->status() == AVPlayerItemStatus::ReadyToPlay) position_ = std::min(position_, item_->duration());
    anchor_ = Clock::now();
    scheduleEnd();
  });
}

AVPlayerStatus AVPlayer::status() const {
  return item_ ? static_cast<AVPlayerStatus>(item_->status()) : AVPlayerStatus::Unknown;
}

bool AVPlayer::advancing() const { return rate_ > 0 && item_ && item_->status() == AVPlayerItemStatus::ReadyToPlay; }

double AVPlayer::currentTime() const {
  if (!advancing()) return position_;
  return std::min(item_->duration(), position_ + (Clock::now() - anchor_) * rate_);
}

void AVPlayer::reanchor() {
  position_ = currentTime();
  anchor_ = Clock::now();
}

void AVPlayer::setRate(double rate) {
  reanchor();
  rate_ = std::max(0.0, rate);
  scheduleEnd();
}

void AVPlayer::scheduleEnd() {
  const uint64_t generation = ++generation_;
  if (!advancing()) return;
  const double left = std::max(0.0, item_->duration() - position_) / rate_;
  DispatchQueue::main()->asyncAfter(left, [weak = weakAs<AVPlayer>(), generation] {
    if (auto self = weak.lock()) self->reachedEnd(generation);
  });
}

void AVPlayer::reachedEnd(uint64_t generation) {
  if (generation != generation_ || !advancing()) return;
  auto item = item_;
  position_ = item->duration();
  anchor_ = Clock::now();
  rate_ = 0;  // the action at the item's end: pause
  ++generation_;
  NSNotificationCenter::defaultCenter().postNotificationName(AVPlayerItemDidPlayToEndTimeNotification, item);
}

void AVPlayer::seekToTime(double seconds, std::function<void(bool)> completion) {
  // Before the item is ready its length is unknown; the position is clamped once it is.
  position_ = std::max(0.0, seconds);
  if (item_ && item_->status() == AVPlayerItemStatus::ReadyToPlay) position_ = std::min(position_, item_->duration());
  anchor_ = Clock::now();
  scheduleEnd();
  const uint64_t seek = ++seeks_;
  if (!completion) return;
  DispatchQueue::main()->async([weak = weakAs<AVPlayer>(), seek, completion = std::move(completion)] {
    auto self = weak.lock();
    completion(self && self->seeks_ == seek);
  });
}
