#include "platform/media/MediaInterleaving.h"

size_t MediaInterleaving::addLane() {
  std::lock_guard lock(mutex_);
  lanes_.emplace_back();
  return lanes_.size() - 1;
}

bool MediaInterleaving::mayTake(size_t lane) const {
  std::lock_guard lock(mutex_);
  return mayTakeLocked(lane);
}

bool MediaInterleaving::mayTakeLocked(size_t lane) const {
  if (lane >= lanes_.size()) return true;
  const Lane& self = lanes_[lane];
  if (stopped_ || self.finished || !self.started) return true;
  for (const Lane& other : lanes_)
    if (&other != &self && other.started && !other.finished && self.at > other.at + window_) return false;
  return true;
}

template <class Change>
void MediaInterleaving::changeThenWake(size_t lane, Change change) {
  std::unique_lock lock(mutex_);
  if (lane >= lanes_.size()) return;
  change(lanes_[lane]);
  wakeUnlocking(lock);
}

void MediaInterleaving::took(size_t lane, double seconds) {
  changeThenWake(lane, [seconds](Lane& self) {
    // A sample earlier than the last (reordered input) does not move the lane back.
    if (!self.started || seconds > self.at) self.at = seconds;
    self.started = true;
  });
}

void MediaInterleaving::finish(size_t lane) {
  changeThenWake(lane, [](Lane& self) { self.finished = true; });
}

void MediaInterleaving::stop() {
  std::unique_lock lock(mutex_);
  stopped_ = true;
  wakeUnlocking(lock);
}

MediaInterleaving::Turn MediaInterleaving::turnFor(size_t lane, std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  if (stopped_ || (lane < lanes_.size() && lanes_[lane].finished)) return Turn::Never;
  if (mayTakeLocked(lane)) return Turn::Now;
  lanes_[lane].waiting.push_back(std::move(wake));
  return Turn::Later;
}

// Runs the wakes of the lanes that may take now (every lane's once stopped) after letting go
// of the lock: a wake may ask for the lane's turn again at once.
void MediaInterleaving::wakeUnlocking(std::unique_lock<std::mutex>& lock) {
  std::vector<std::function<void()>> wakes;
  for (size_t k = 0; k < lanes_.size(); ++k) {
    auto& waiting = lanes_[k].waiting;
    if (waiting.empty() || !mayTakeLocked(k)) continue;
    for (auto& wake : waiting) wakes.push_back(std::move(wake));
    waiting.clear();
  }
  lock.unlock();
  for (auto& wake : wakes)
    if (wake) wake();
}
