#pragma once
// A counting semaphore whose time-outs run on the hand-driven clock. Any thread may signal
// or wait; a pool thread waiting counts as idle, so the main thread can advance time past
// its deadline.
#include <cstdint>
#include <limits>

class DispatchSemaphore {
 public:
  static constexpr double kForever = std::numeric_limits<double>::infinity();

  explicit DispatchSemaphore(int64_t value = 0) : value_(value) {}
  void signal();
  // Answers true when signalled, false when `timeoutSeconds` passed on the clock first.
  bool wait(double timeoutSeconds = kForever);

 private:
  int64_t value_;  // guarded by the scheduler's mutex
};
