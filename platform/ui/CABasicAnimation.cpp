#include "platform/ui/CABasicAnimation.h"

#include <algorithm>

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
