/*
 * Blends between two optional ends: valueAt works from progress alone, while valueAtTime also
 * handles a number's model start and earlier rounds, and passes other cases to valueAt.
 */
#include "platform/ui/CABasicAnimation.h"

#include <algorithm>

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const std::string& keyPath) {
  auto animation = std::make_shared<CABasicAnimation>();
  animation->keyPath_ = keyPath;
  return animation;
}

std::optional<CAAnimationValue> CABasicAnimation::valueAt(double progress) const {
  // With one end missing the other is returned unchanged; with both missing the result is empty.
  if (!from_ || !to_) return to_ ? to_ : from_;
  const double t = std::clamp(progress, 0.0, 1.0);
  if (auto* a = std::get_if<double>(&*from_))
    if (auto* b = std::get_if<double>(&*to_)) return *a + (*b - *a) * t;
  if (auto* a = std::get_if<CGPath>(&*from_))
    if (auto* b = std::get_if<CGPath>(&*to_)) return CGPathInterpolate(*a, *b, t);
  // A number and a path cannot be blended, so the start holds until progress reaches 1.
  return t < 1 ? from_ : to_;
}

std::optional<CAAnimationValue> CABasicAnimation::valueAtTime(double elapsed,
                                                              const std::optional<CAAnimationValue>& modelValue) const {
  const auto progress = progressAt(elapsed);
  if (!progress) return std::nullopt;
  const auto from = from_ ? from_ : modelValue;
  const auto* a = from ? std::get_if<double>(&*from) : nullptr;
  const auto* b = to_ ? std::get_if<double>(&*to_) : nullptr;
  if (!a || !b) return valueAt(*progress);
  const double t = std::clamp(*progress, 0.0, 1.0);
  const double rounds = isCumulative() ? double(roundAt(elapsed)) : 0;
  // From 0 to 10 with 2 s cumulative rounds, 5.5 s is round 2 at 0.75: 10 * 2.75 = 27.5.
  return *a + (*b - *a) * (t + rounds);
}
