#pragma once
// A timer on the hand-driven clock whose block runs on the main queue. The run loop keeps a
// scheduled timer alive until it is invalidated or, when it does not repeat, has fired.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

class NSTimer : public std::enable_shared_from_this<NSTimer> {
 public:
  static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, bool repeats,
                                                                 std::function<void(NSTimer&)> block);
  void invalidate();
  bool isValid() const { return valid_; }
  double timeInterval() const { return interval_; }

  NSTimer(double interval, bool repeats, std::function<void(NSTimer&)> block)
      : interval_(interval), repeats_(repeats), block_(std::move(block)) {}

 private:
  void schedule();
  void fire();

  double interval_;
  bool repeats_;
  std::function<void(NSTimer&)> block_;
  bool valid_ = true;
  uint64_t handle_ = 0;
};
