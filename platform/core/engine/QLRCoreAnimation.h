#pragma once
// The core's tracker of animation delegates: a delegate that is tracked hears of the end of
// the animations it was given; an untracked one (a plugin going away) is never called again.
// One per process; main thread only. Holds delegates weakly.
#include <memory>
#include <vector>

class QLRCoreAnimationDelegate;

class QLRCoreAnimation {
 public:
  static QLRCoreAnimation& Instance();

  void trackDelegate(const std::shared_ptr<QLRCoreAnimationDelegate>& delegate);
  void unTrackDelegate(const QLRCoreAnimationDelegate* delegate);
  // The delegate when it is tracked and alive; null otherwise.
  std::shared_ptr<QLRCoreAnimationDelegate> trackedDelegate(const std::weak_ptr<QLRCoreAnimationDelegate>& delegate);

 private:
  std::vector<std::weak_ptr<QLRCoreAnimationDelegate>> delegates_;
};
