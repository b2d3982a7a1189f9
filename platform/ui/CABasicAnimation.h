#pragma once
// An animation of one property from a value to another (animationWithKeyPath:). Numbers
// move linearly; paths point by point when their shapes match (CGPathInterpolate). Main
// thread only.
#include <string>

#include "platform/ui/CAAnimation.h"

class CABasicAnimation : public CAAnimation {
 public:
  static std::shared_ptr<CABasicAnimation> animationWithKeyPath(const std::string& keyPath);

  std::string keyPath() const override { return keyPath_; }
  const std::optional<CAAnimationValue>& fromValue() const { return from_; }
  void setFromValue(std::optional<CAAnimationValue> value) { from_ = std::move(value); }
  const std::optional<CAAnimationValue>& toValue() const { return to_; }
  void setToValue(std::optional<CAAnimationValue> value) { to_ = std::move(value); }

  std::optional<CAAnimationValue> valueAt(double progress) const override;
  // Without a start value the move starts at the model value, when the layer gives one;
  // a cumulative run adds the distance of each round before to a number.
  std::optional<CAAnimationValue> valueAtTime(double elapsed,
                                              const std::optional<CAAnimationValue>& modelValue) const override;

 private:
  std::string keyPath_;
  std::optional<CAAnimationValue> from_, to_;
};
