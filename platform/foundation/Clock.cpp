/*
 * Takes its time from the task scheduler and adds a fixed wall time to make dates.
 */
#include "platform/foundation/Clock.h"

#include <chrono>
#include <cmath>

#include "platform/foundation/TaskScheduler.h"

namespace {
double wallTimeAtStart() {
  // Read once, on first use, so later dates move only with the hand-driven clock.
  static const double start =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  return start;
}
}  // namespace

double Clock::now() { return TaskScheduler::shared().now(); }

double Clock::timeIntervalSince1970() { return wallTimeAtStart() + now(); }

int64_t Clock::millisecondsSince1970() { return static_cast<int64_t>(std::llround(timeIntervalSince1970() * 1000.0)); }

void Clock::advance(double seconds) { TaskScheduler::shared().advance(seconds); }
