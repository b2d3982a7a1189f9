#include "platform/ui/CABasicAnimation.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(std::string keyPath) {
  auto animation = std::make_shared<CABasicAnimation>();
  animation->keyPath_ = std::move(keyPath);
  return animation;
}

bool CABasicAnimation::isFinishedAt(double time) const {
  const double round = duration_ * (autoreverses_ ? 2 : 1);
  return time - beginTime_ >= round * std::max<double>(repeatCount_, 1);
}

std::optional<double> CABasicAnimation::valueAtTime(double time) const {
  const double elapsed = time - beginTime_;
  if (elapsed < 0 || isFinishedAt(time)) return std::nullopt;
  const double round = duration_ * (autoreverses_ ? 2 : 1);
  const double phase = std::fmod(elapsed, round);
  const double progress = phase <= duration_ ? phase / duration_ : (round - phase) / duration_;
  return fromValue_ + (toValue_ - fromValue_) * progress;
}
