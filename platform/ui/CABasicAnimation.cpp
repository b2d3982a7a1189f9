#include "platform/ui/CABasicAnimation.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const std::string& keyPath) {
  auto animation = std::make_shared<CABasicAnimation>();
  animation->keyPath_ = keyPath;
  return animation;
}

std::optional<CAAnimationValue> CABasicAnimation::valueAt(double progress) const {
  if (!from_ || !to_) return to_ ? to_ : from_;
  const double t = std::clamp(progress, 0.0, 1.0);
  if (auto* a = std::get_if<double>(&*from_))
    if (auto* b = std::get_if<double>(&*to_)) return *a + (*b - *a) * t;
  if (auto* a = std::get_if<CGPath>(&*from_))
    if (auto* b = std::get_if<CGPath>(&*to_)) return CGPathInterpolate(*a, *b, t);
  return t < 1 ? from_ : to_;
}

double CAAnimation::activeDuration() const {
  return duration() * (autoreverses_ ? 2 : 1) * std::max(1.0, static_cast<double>(repeatCount_));
}

std::optional<double> CAAnimation::progressAt(double elapsed) const {
  if (elapsed < 0 || elapsed >= activeDuration()) return std::nullopt;
  const double round = duration() * (autoreverses_ ? 2 : 1);
  const double phase = std::fmod(elapsed, round);
  return phase <= duration() ? phase / duration() : (round - phase) / duration();
}
