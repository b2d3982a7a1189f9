#pragma once
// Told by the app window when a window animation it was given ends. Main thread only; the
// app window holds the delegate weakly.
#include <memory>
#include <string>

class QLRCoreAppFrame;

class QLRCoreAnimationDelegate {
 public:
  virtual ~QLRCoreAnimationDelegate() = default;
  // `context` is what the starter of the animation handed in (a callback id, or empty).
  virtual void animationDidEnd(const std::shared_ptr<QLRCoreAppFrame>& frame, bool finished,
                               const std::string& context) = 0;
};
