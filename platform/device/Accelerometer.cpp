#include "platform/device/Accelerometer.h"

#include <algorithm>
#include <memory>

#include "platform/foundation/TaskScheduler.h"

namespace {
constexpr double kShortestInterval = 0.01;  // the hardware's fastest rate, 100 a second
}

Accelerometer& Accelerometer::current() {
  static Accelerometer accelerometer;
  return accelerometer;
}

void Accelerometer::feed(const std::vector<AccelerometerSample>& samples) {
  waiting_.insert(waiting_.end(), samples.begin(), samples.end());
}

void Accelerometer::hold(const AccelerometerSample& reading) {
  waiting_.clear();
  reading_ = reading;
}

void Accelerometer::setUpdateInterval(double seconds) {
  seconds = std::max(seconds, kShortestInterval);
  if (seconds == interval_) return;
  interval_ = seconds;
  if (timer_) restartBeat();
}

int Accelerometer::addListener(Listener listener) {
  const int token = nextToken_++;
  listeners_[token] = std::move(listener);
  if (!timer_) restartBeat();
  return token;
}

void Accelerometer::removeListener(int token) {
  listeners_.erase(token);
  if (listeners_.empty() && timer_) {
    TaskScheduler::shared().cancel(timer_);
    timer_ = 0;
  }
}

void Accelerometer::reset() {
  if (timer_) TaskScheduler::shared().cancel(timer_);
  timer_ = 0;
  listeners_.clear();
  waiting_.clear();
  reading_ = AccelerometerSample{};
  interval_ = 0.1;
}

// Updates are counted from one start time, so that many updates add no rounding drift.
void Accelerometer::restartBeat() {
  if (timer_) TaskScheduler::shared().cancel(timer_);
  timer_ = 0;
  beatStart_ = TaskScheduler::shared().now();
  beats_ = 0;
  scheduleNext();
}

void Accelerometer::scheduleNext() {
  const double due = beatStart_ + double(beats_ + 1) * interval_;
  // The handle is known only once scheduled; the timer checks it is still the current one.
  auto handle = std::make_shared<uint64_t>(0);
  *handle = TaskScheduler::shared().scheduleAt(due, [this, handle] {
    if (timer_ != *handle) return;
    timer_ = 0;
    update();
  });
  timer_ = *handle;
}

void Accelerometer::update() {
  ++beats_;
  if (!waiting_.empty()) {
    reading_ = waiting_.front();
    waiting_.pop_front();
  }
  if (listeners_.empty()) return;
  scheduleNext();  // before the listeners, which may stop or restart the stream
  const AccelerometerSample sample = reading_;
  std::vector<int> tokens;
  for (const auto& [token, listener] : listeners_) tokens.push_back(token);
  for (int token : tokens) {
    auto it = listeners_.find(token);  // a listener may remove others while we deliver
    if (it == listeners_.end()) continue;
    auto listener = it->second;        // a copy: it may remove itself while it runs
    listener(sample);
  }
}
