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

void MediaInterleaving::took(size_t lane, double seconds) {
  std::vector<std::function<void()>> wakes;
  {
    std::lock_guard lock(mutex_);
    if (lane >= lanes_.size()) return;
    Lane& self = lanes_[lane];
    // A sample earlier than the last (reordered input) does not move the lane back.
    if (!self.started || seconds > self.at) self.at = seconds;
    self.started = true;
    wakes = wakesLocked();
  }
  run(std::move(wakes));
}

void MediaInterleaving::finish(size_t lane) {
  std::vector<std::function<void()>> wakes;
  {
    std::lock_guard lock(mutex_);
    if (lane >= lanes_.size()) return;
    lanes_[lane].finished = true;
    wakes = wakesLocked();
  }
  run(std::move(wakes));
}

void MediaInterleaving::stop() {
  std::vector<std::function<void()>> wakes;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    wakes = wakesLocked();
  }
  run(std::move(wakes));
}

MediaInterleaving::Turn MediaInterleaving::turnFor(size_t lane, std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  if (stopped_ || (lane < lanes_.size() && lanes_[lane].finished)) return Turn::Never;
  if (mayTakeLocked(lane)) return Turn::Now;
  lanes_[lane].waiting.push_back(std::move(wake));
  return Turn::Later;
}

std::vector<std::function<void()>> MediaInterleaving::wakesLocked() {
  std::vector<std::function<void()>> wakes;
  for (size_t k = 0; k < lanes_.size(); ++k) {
    auto& waiting = lanes_[k].waiting;
    if (waiting.empty() || !mayTakeLocked(k)) continue;
    for (auto& wake : waiting) wakes.push_back(std::move(wake));
    waiting.clear();
  }
  return wakes;
}

// Outside the lock: a wake may ask for the lane's turn again at once.
void MediaInterleaving::run(std::vector<std::function<void()>> wakes) {
  for (auto& wake : wakes)
    if (wake) wake();
}
