#pragma once
// The hand-driven clock: time moves only when the host or a test advances it, so delays,
// timers and time-outs are exact and nothing sleeps. Any thread may read it; only the main
// thread advances it.
#include <cstdint>

class Clock {
 public:
  // Seconds since the process started, on the hand-driven clock.
  static double now();
  // Seconds since 1970 as a page sees them: the wall time at start plus now().
  static double timeIntervalSince1970();
  static int64_t millisecondsSince1970();
  // Fires due timers in order and runs the main queue until idle after each.
  static void advance(double seconds);
};
