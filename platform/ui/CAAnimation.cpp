/*
 * Converts seconds into a run to a progress of 0..1, which the base valueAtTime passes to the
 * subclass's valueAt; roundAt counts completed rounds separately.
 */
#include "platform/ui/CAAnimation.h"

#include <algorithm>
#include <cmath>

double CAAnimation::activeDuration() const {
  return duration() * (autoreverses_ ? 2 : 1) * std::max(1.0, static_cast<double>(repeatCount_));
}

int64_t CAAnimation::roundAt(double elapsed) const {
  const double round = duration() * (autoreverses_ ? 2 : 1);
  return elapsed <= 0 ? 0 : int64_t(std::floor(elapsed / round));
}

std::optional<CAAnimationValue> CAAnimation::valueAtTime(double elapsed, const std::optional<CAAnimationValue>&) const {
  const auto progress = progressAt(elapsed);
  return progress ? valueAt(*progress) : std::nullopt;
}

std::optional<double> CAAnimation::progressAt(double elapsed) const {
  if (elapsed < 0 || elapsed >= activeDuration()) return std::nullopt;
  const double round = duration() * (autoreverses_ ? 2 : 1);
  const double phase = std::fmod(elapsed, round);
  // With duration 3 and autoreverse, 4.5 s lies in the way back of a 6 s round: (6 - 4.5) / 3 =
  // 0.5.
  return phase <= duration() ? phase / duration() : (round - phase) / duration();
}
