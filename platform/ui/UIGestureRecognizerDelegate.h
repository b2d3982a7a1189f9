#pragma once
// The gesture recognizer's delegate. Every operation is optional: the default body answers
// std::nullopt and the recognizer does what it does without a delegate.
#include <optional>

class UIGestureRecognizer;
class UITouch;

class UIGestureRecognizerDelegate {
 public:
  virtual ~UIGestureRecognizerDelegate() = default;
  // gestureRecognizerShouldBegin:
  virtual std::optional<bool> gestureRecognizerShouldBegin(UIGestureRecognizer&) { return std::nullopt; }
  // gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:
  virtual std::optional<bool> gestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer& /*other*/) {
    return std::nullopt;
  }
  // gestureRecognizer:shouldReceiveTouch:
  virtual std::optional<bool> gestureRecognizer(UIGestureRecognizer&, UITouch&) { return std::nullopt; }
};
