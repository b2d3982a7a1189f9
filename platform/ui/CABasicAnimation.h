#pragma once
// An animation of one numeric layer property ("transform.translation.y", "opacity", ...)
// from one value to another on the hand-driven clock, linear, optionally there and back and
// repeated. Added to a layer under a key, it starts at that moment. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/NSObject.h"

class CABasicAnimation : public NSObject {
 public:
  static std::shared_ptr<CABasicAnimation> animationWithKeyPath(std::string keyPath);

  const std::string& keyPath() const { return keyPath_; }
  double fromValue() const { return fromValue_; }
  void setFromValue(double v) { fromValue_ = v; }
  double toValue() const { return toValue_; }
  void setToValue(double v) { toValue_ = v; }
  double duration() const { return duration_; }
  // 0 or less takes the platform's quarter second.
  void setDuration(double seconds) { duration_ = seconds > 0 ? seconds : 0.25; }
  bool autoreverses() const { return autoreverses_; }
  void setAutoreverses(bool on) { autoreverses_ = on; }
  float repeatCount() const { return repeatCount_; }
  void setRepeatCount(float count) { repeatCount_ = count; }
  bool isRemovedOnCompletion() const { return removedOnCompletion_; }
  void setRemovedOnCompletion(bool on) { removedOnCompletion_ = on; }
  // When the layer started it, on the clock.
  double beginTime() const { return beginTime_; }
  void setBeginTime(double time) { beginTime_ = time; }

  // The animated value at `time`; none before the start and after the end.
  std::optional<double> valueAtTime(double time) const;
  bool isFinishedAt(double time) const;

 private:
  std::string keyPath_;
  double fromValue_ = 0;
  double toValue_ = 0;
  double duration_ = 0.25;
  bool autoreverses_ = false;
  float repeatCount_ = 0;
  bool removedOnCompletion_ = true;
  double beginTime_ = 0;
};
