#pragma once
// An explicit animation added to a layer under a key (CALayer::addAnimation): it runs on the
// hand-driven clock from when it is added, and the layer's presentation shows its value
// meanwhile. The layer holds it; it holds its delegate weakly. Main thread only.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "platform/graphics/CGPath.h"
#include "platform/runtime/NSObject.h"

class CAAnimationDelegate;

// What an animation moves between: a number ("opacity") or a path ("path").
using CAAnimationValue = std::variant<double, CGPath>;

class CAAnimation : public NSObject {
 public:
  // The platform's default duration, a quarter second, when none (0) is set.
  double duration() const { return duration_ > 0 ? duration_ : 0.25; }
  void setDuration(double seconds) { duration_ = seconds; }
  // YES: the layer drops the animation once it finished; NO: it stays until removed.
  bool isRemovedOnCompletion() const { return removedOnCompletion_; }
  void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
  // There and back in each round, and the rounds run (fewer than one counts as one).
  bool autoreverses() const { return autoreverses_; }
  void setAutoreverses(bool on) { autoreverses_ = on; }
  // HUGE_VALF (infinity) repeats without end.
  float repeatCount() const { return repeatCount_; }
  void setRepeatCount(float count) { repeatCount_ = std::isnan(count) ? 0 : count; }
  // Each round starts where the one before ended (numbers only), instead of over again.
  bool isCumulative() const { return cumulative_; }
  void setCumulative(bool on) { cumulative_ = on; }
  // The whole run: every round, each twice as long when it autoreverses; infinite when it
  // repeats without end.
  double activeDuration() const;
  // Where the property stands (0..1) `elapsed` seconds into the run; none before the start
  // and once the run is over.
  std::optional<double> progressAt(double elapsed) const;
  // Which round (0 first) `elapsed` seconds into the run falls in.
  int64_t roundAt(double elapsed) const;
  // The value `elapsed` seconds into the run; `modelValue` is the layer's own value of the
  // property, where an animation without a start value starts. None outside the run.
  virtual std::optional<CAAnimationValue> valueAtTime(double elapsed,
                                                      const std::optional<CAAnimationValue>& modelValue) const;
  std::shared_ptr<CAAnimationDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<CAAnimationDelegate>& delegate) { delegate_ = delegate; }

  // The animated property and its value at `progress` (0..1, linear timing) of the run;
  // none when the animation moves nothing.
  virtual std::string keyPath() const = 0;
  virtual std::optional<CAAnimationValue> valueAt(double progress) const = 0;

 private:
  double duration_ = 0;
  bool autoreverses_ = false;
  float repeatCount_ = 0;
  bool cumulative_ = false;
  bool removedOnCompletion_ = true;
  std::weak_ptr<CAAnimationDelegate> delegate_;
};
