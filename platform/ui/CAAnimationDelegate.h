#pragma once
// Told when an explicit layer animation stops: finished when its time ran out, not
// finished when it was removed or replaced first. Held weakly by the animation. Main thread only.
class CAAnimation;

class CAAnimationDelegate {
 public:
  virtual ~CAAnimationDelegate() = default;
  virtual void animationDidStop(CAAnimation& /*animation*/, bool /*finished*/) {}
};
