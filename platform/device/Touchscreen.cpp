/*
 * Plays gestures as batches of touch samples: a finger goes down, the clock is advanced, and the
 * finger moves or lifts. The handler is called directly, so a batch has been handled before the
 * clock moves on, and timers that fall due during a gesture fire while the finger is still down.
 * Finger numbers come from one running counter and are not reused, so two taps in a row count as
 * two fingers.
 */
#include "platform/device/Touchscreen.h"

#include <cmath>

#include "platform/foundation/Clock.h"

namespace {
constexpr double kTouchDown = 0.05;  // how long a finger rests for a tap
constexpr double kBetweenTaps = 0.1;
}  // namespace

void Touchscreen::send(const std::vector<TouchSample>& samples) {
  // Without a handler the samples are dropped, but the gestures still use up finger numbers and
  // clock time.
  if (handler_ && !samples.empty()) handler_(samples);
}

void Touchscreen::tap(Point at, int taps) {
  for (int i = 0; i < taps; ++i) {
    // The gap comes before every tap but the first, so two taps take 0.05 + 0.1 + 0.05 = 0.2
    // seconds and no time passes after the last lift.
    if (i) Clock::advance(kBetweenTaps);
    const int64_t finger = nextFinger_++;
    send({{finger, TouchSample::Began, at.first, at.second}});
    Clock::advance(kTouchDown);
    send({{finger, TouchSample::Ended, at.first, at.second}});
  }
}

void Touchscreen::longPress(Point at, double seconds) {
  const int64_t finger = nextFinger_++;
  send({{finger, TouchSample::Began, at.first, at.second}});
  Clock::advance(seconds);
  send({{finger, TouchSample::Ended, at.first, at.second}});
}

void Touchscreen::drag(const std::vector<Point>& path, double seconds) {
  if (path.empty()) return;
  const int64_t finger = nextFinger_++;
  send({{finger, TouchSample::Began, path.front().first, path.front().second}});
  // The first point is the touch-down, so n points make n - 1 moves: three points in 0.2 seconds
  // move every 0.1 seconds. The lift follows the last move at the same moment.
  const double step = path.size() > 1 ? seconds / double(path.size() - 1) : seconds;
  for (size_t i = 1; i < path.size(); ++i) {
    Clock::advance(step);
    send({{finger, TouchSample::Moved, path[i].first, path[i].second}});
  }
  send({{finger, TouchSample::Ended, path.back().first, path.back().second}});
}

void Touchscreen::pinch(Point center, double startDistance, double endDistance, double seconds) {
  const int64_t a = nextFinger_++, b = nextFinger_++;
  // Both fingers travel in one batch, half the distance to either side of the center: 20 apart
  // around x = 100 gives 90 and 110.
  auto at = [&](double distance, TouchSample::Phase phase) {
    return std::vector<TouchSample>{{a, phase, center.first - distance / 2, center.second},
                                    {b, phase, center.first + distance / 2, center.second}};
  };
  constexpr int kSteps = 6;
  send(at(startDistance, TouchSample::Began));
  for (int i = 1; i <= kSteps; ++i) {
    Clock::advance(seconds / kSteps);
    // Going from 20 to 80 sends distances 30, 40, 50, 60, 70 and 80, so the last move already lies
    // where the fingers lift.
    send(at(startDistance + (endDistance - startDistance) * i / kSteps, TouchSample::Moved));
  }
  send(at(endDistance, TouchSample::Ended));
}

void Touchscreen::twist(Point center, double degrees, double distance, double seconds) {
  const int64_t a = nextFinger_++, b = nextFinger_++;
  auto at = [&](double turned, TouchSample::Phase phase) {
    // Screen y grows downwards, so a positive angle turns clockwise: at 90 degrees the finger that
    // began on the left is above the center.
    const double r = turned * 3.14159265358979323846 / 180, dx = std::cos(r) * distance / 2, dy = std::sin(r) * distance / 2;
    return std::vector<TouchSample>{{a, phase, center.first - dx, center.second - dy},
                                    {b, phase, center.first + dx, center.second + dy}};
  };
  constexpr int kSteps = 6;
  send(at(0, TouchSample::Began));
  for (int i = 1; i <= kSteps; ++i) {
    Clock::advance(seconds / kSteps);
    send(at(degrees * i / kSteps, TouchSample::Moved));
  }
  send(at(degrees, TouchSample::Ended));
}

bool Touchscreen::tapTitle(const std::string& title) {
  auto point = locate(title);
  // With no locator, or a title it cannot find, no sample is sent and no time passes.
  if (!point) return false;
  tap(*point);
  return true;
}
