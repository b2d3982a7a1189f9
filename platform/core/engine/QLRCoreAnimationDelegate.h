#pragma once
// Told by the app window when a window animation it was given ends. Main thread only; the
// app window holds the delegate weakly.
#include <memory>
#include <optional>
#include <string>

class QLRCoreAppFrame;

class QLRCoreAnimationDelegate {
 public:
  virtual ~QLRCoreAnimationDelegate() = default;
  // `context` is what the starter of the animation handed in (a callback id, or empty).
  virtual void animationDidEnd(const std::shared_ptr<QLRCoreAppFrame>& frame, bool finished,
                               const std::string& context) = 0;
  // A window animation (animationWithWebview) ended: the animated window's id and view id,
  // when known. Delegates that start none need not answer.
  virtual void webViewAnimationDidEnd(const std::optional<std::string>& /*webviewId*/,
                                      const std::optional<std::string>& /*viewUUID*/, bool /*finished*/,
                                      const std::string& /*context*/) {}
};
