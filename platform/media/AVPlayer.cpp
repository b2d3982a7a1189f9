/*
 * Computes playback time instead of ticking it: `position_` is the item time at clock time
 * `anchor_`, and the current time is extrapolated from them at `rate_`. A change made while
 * playing first calls `reanchor()`, which folds the elapsed time into `position_` and closes the
 * sound span under the old settings. Then the new value is stored, `scheduleEnd()` replaces the
 * pending end if the timeline moved, and `publish()` hands the new state to the item and opens the
 * next span. Observers are told last, when the state is consistent.
 */
#include "platform/media/AVPlayer.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSTimer.h"
#include "platform/media/AVAsset.h"

std::shared_ptr<AVPlayer> AVPlayer::playerWithPlayerItem(std::shared_ptr<AVPlayerItem> item) {
  auto made = player();
  made->replaceCurrentItemWithPlayerItem(std::move(item));
  return made;
}

AVPlayer::~AVPlayer() {
  // The item's observer blocks capture a raw `this`, so they must be gone before the player is.
  if (item_) item_->removeObserver(this);
  for (const auto& timer : timeObservers_) timer->invalidate();
}

void AVPlayer::replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item) {
  // Must come before `item_` changes, since it reads the old item's status and length to close its
  // last span.
  reanchor();
  if (item_) {
    item_->removeObserver(this);
    // An empty timebase has rate 0, so the old item's time stands at 0 once no player drives it.
    item_->setTimebase({});
  }
  item_ = std::move(item);
  position_ = 0;
  anchor_ = Clock::now();
  ++generation_;
  if (item_) {
    // Playing asked before the item was ready starts from the moment it is.
    item_->addObserver(this, "status", [this](const std::string&) {
      // A seek made before the item was ready may lie past its end: 12 in a 10-second item becomes
      // 10 here.
      if (item_->status() == AVPlayerItemStatus::ReadyToPlay) position_ = std::min(position_, item_->duration());
      anchor_ = Clock::now();
      scheduleEnd();
      publish();
    });
    item_->addObserver(this, "audioMix", [this](const std::string&) {
      // Closes the span with the old mix's volumes before `publish()` works out the new ones. The
      // timeline is unchanged, so the scheduled end stands.
      reanchor();
      publish();
    });
  }
  publish();
  notify("currentItem");
}

AVPlayerStatus AVPlayer::status() const {
  // The cast relies on both status enums using the same numbers.
  return item_ ? static_cast<AVPlayerStatus>(item_->status()) : AVPlayerStatus::Unknown;
}

bool AVPlayer::advancing() const { return rate_ > 0 && item_ && item_->status() == AVPlayerItemStatus::ReadyToPlay; }

double AVPlayer::currentTime() const {
  if (!advancing()) return position_;
  // With position 4, anchor 100 and rate 2, clock time 103 gives 4 + 3 * 2 = 10, cut to the item's
  // length.
  return std::min(item_->duration(), position_ + (Clock::now() - anchor_) * rate_);
}

void AVPlayer::reanchor() {
  const double now = currentTime();
  // Two changes at the same clock moment leave no empty span, because time has not moved between
  // them.
  if (advancing() && now > position_) played_.push_back(closed(now));
  position_ = now;
  anchor_ = Clock::now();
}

AudioOutputSpan AVPlayer::closed(double to) const {
  AudioOutputSpan span = open_;
  span.to = to;
  return span;
}

std::vector<AudioOutputSpan> AVPlayer::playedAudio() const {
  // Works on a copy, so asking does not end the span still playing.
  auto all = played_;
  const double now = currentTime();
  if (advancing() && now > position_) all.push_back(closed(now));
  return all;
}

void AVPlayer::publish() {
  if (item_) item_->setTimebase({position_, anchor_, advancing() ? rate_ : 0});
  // What the output plays from here on, until the next change.
  open_ = AudioOutputSpan{};
  open_.from = position_, open_.rate = rate_, open_.muted = muted_;
  if (!item_ || !item_->asset()) return;
  const auto& mix = item_->audioMix();
  for (const auto& track : item_->asset()->tracksWithMediaType(AVMediaTypeAudio)) {
    const auto parameters = mix ? mix->parametersOfTrack(track.trackID) : nullptr;
    // The mix is read once, at the start of the span. A player volume of 0.5 and a mix volume of
    // 0.4 record 0.2; a track without parameters counts as 1.
    const float mixed = parameters ? parameters->volumeAtTime(CMTimeMakeWithSeconds(position_, 1000000)) : 1.0f;
    open_.trackVolumes[track.trackID] = muted_ ? 0.0f : volume_ * mixed;
  }
}

void AVPlayer::setRate(double rate) {
  reanchor();
  const double before = rate_;
  // Negative rates become 0, so there is no reverse playback.
  rate_ = std::max(0.0, rate);
  scheduleEnd();
  publish();
  if (before != rate_) notify("rate");
}

void AVPlayer::setVolume(float volume) {
  reanchor();
  volume_ = volume;
  publish();
}

void AVPlayer::setMuted(bool muted) {
  reanchor();
  muted_ = muted;
  publish();
}

void AVPlayer::scheduleEnd() {
  const uint64_t generation = ++generation_;
  if (!advancing()) return;
  // At 4 seconds into a 10-second item and rate 2, the end is due in 3 seconds. `advancing()` has
  // already ruled out a zero rate.
  const double left = std::max(0.0, item_->duration() - position_) / rate_;
  DispatchQueue::main()->asyncAfter(left, [weak = weakAs<AVPlayer>(), generation] {
    if (auto self = weak.lock()) self->reachedEnd(generation);
  });
}

void AVPlayer::reachedEnd(uint64_t generation) {
  if (generation != generation_ || !advancing()) return;
  // Kept locally because a "rate" observer may replace `item_` before the notification below names
  // the item that ended.
  auto item = item_;
  reanchor();
  // Set outright, so the position is exactly the end even if the computed time fell slightly
  // short.
  position_ = item->duration();
  rate_ = 0;  // the action at the item's end: pause
  ++generation_;
  publish();
  notify("rate");
  NSNotificationCenter::defaultCenter().postNotificationName(AVPlayerItemDidPlayToEndTimeNotification, item);
}

void AVPlayer::seekToTime(double seconds, std::function<void(bool)> completion) {
  reanchor();
  // Before the item is ready its length is unknown; the position is clamped once it is.
  position_ = std::max(0.0, seconds);
  if (item_ && item_->status() == AVPlayerItemStatus::ReadyToPlay) position_ = std::min(position_, item_->duration());
  anchor_ = Clock::now();
  scheduleEnd();
  publish();
  const uint64_t seek = ++seeks_;
  if (!completion) return;
  DispatchQueue::main()->async([weak = weakAs<AVPlayer>(), seek, completion = std::move(completion)] {
    auto self = weak.lock();
    // If two seeks run before the main queue gets to their completions, the first hears false and
    // the second true. A player already gone also gives false.
    completion(self && self->seeks_ == seek);
  });
}

void AVPlayer::addObserver(const void* owner, const std::string& keyPath, Observer block) {
  observers_.add(owner, keyPath, std::move(block));
}

void AVPlayer::removeObserver(const void* owner, const std::string& keyPath) { observers_.remove(owner, keyPath); }

void AVPlayer::removeObserver(const void* owner) { observers_.remove(owner); }

void AVPlayer::notify(const std::string& keyPath) {
  auto self = shared_from_this();  // an observer may drop the last other reference
  observers_.notify(keyPath);
}

std::shared_ptr<void> AVPlayer::addPeriodicTimeObserverForInterval(const CMTime& interval, TimeObserver block) {
  const double seconds = CMTimeGetSeconds(interval);
  if (!(seconds > 0) || !block) return nullptr;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(
      seconds, true, [weak = weakAs<AVPlayer>(), block = std::move(block)](NSTimer&) {
        auto self = weak.lock();
        // The timer keeps firing while the player is paused or not ready, but the block is
        // skipped.
        if (self && self->advancing()) block(CMTimeMakeWithSeconds(self->currentTime(), 1000000000));
      });
  timeObservers_.push_back(timer);
  return timer;
}

void AVPlayer::removeTimeObserver(const std::shared_ptr<void>& token) {
  auto it = std::find_if(timeObservers_.begin(), timeObservers_.end(),
                         [&](const std::shared_ptr<NSTimer>& timer) { return timer == token; });
  if (it == timeObservers_.end()) return;
  (*it)->invalidate();
  timeObservers_.erase(it);
}
