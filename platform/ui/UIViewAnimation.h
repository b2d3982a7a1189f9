#pragma once
// The animation engine behind UIView's animation blocks. A block's changes set the model
// values at once (as on the platform) and are recorded here with their start and end; the
// presentation moves between them on the hand-driven clock, and each block's completion runs
// once when its time is up (told "not finished" if its animations were removed). Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CALayer;
class UIView;

class UIViewAnimation {
 public:
  enum class Property { Position, Bounds, Opacity, Transform, BackgroundColor };
  using Value = std::array<double, 6>;

  struct Timing {
    double duration = 0.2;
    double delay = 0;
    int64_t options = 0;
    double springDamping = 0;  // 0: no spring
    bool timedEvenIfEmpty = false;  // a transition takes its time with nothing recorded
  };

  // Opens a block; changes made until the matching commit are animated with `timing`.
  static void begin(const Timing& timing);
  static void commit(std::function<void(bool)> completion);
  // Inside a keyframe block: changes made by `changes` take that slice of the block's time.
  static void keyframe(double relativeStart, double relativeDuration, const std::function<void()>& changes);
  static void withoutAnimation(const std::function<void()>& changes);

  // Called by the view's setters with the value on screen before the change.
  static bool isRecording();
  static void record(UIView& view, Property property, const Value& from, const Value& to);
  // The value on screen now for a property, or `model` when it is not animating.
  static Value present(const UIView& view, Property property, const Value& model);

  static void removeAll(const CALayer* layer);
  static std::vector<std::string> keys(const CALayer* layer);
  // Drops running animations without calling completions (between tests).
  static void TEST_reset();
};
