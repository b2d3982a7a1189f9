#pragma once
// The app's window manager: the stack of its windows (frames) in the content view, their
// lookups, and show / hide / close with animations on the UI layer's clock. Owned by the app
// (QLRCoreApp::appWindow); holds animation delegates weakly. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QLRCoreApp;
class QLRCoreAppFrame;
class QLRCoreAnimationDelegate;
class UIView;

class QLRCoreAppWindow {
 public:
  explicit QLRCoreAppWindow(std::weak_ptr<QLRCoreApp> app);

  // The view that holds the windows on screen, screen-sized.
  std::shared_ptr<UIView> contentView();

  // ---- lookups ----
  std::vector<std::shared_ptr<QLRCoreAppFrame>> allFrames() const;
  // Also a window whose close animation runs.
  std::shared_ptr<QLRCoreAppFrame> getFrameByID(const std::string& frameID) const;
  // Leaves out a window that is closing.
  std::shared_ptr<QLRCoreAppFrame> getFrameByIDWithOutClosing(const std::string& frameID) const;
  std::shared_ptr<QLRCoreAppFrame> getFrameByName(const std::optional<std::string>& name) const;
  // The windows on screen and not hidden, bottom to top.
  std::vector<std::shared_ptr<QLRCoreAppFrame>> getDisplayFrames() const;
  std::shared_ptr<QLRCoreAppFrame> getTopWebview() const;
  // One {"uuid", "id"} object per window that `frameID` opened, in opening order.
  nlohmann::json getOpendFrameAllInfo(const std::string& frameID) const;

  // ---- showing ----
  // Puts the window on screen (above `assign`, or below `behind`, else on top) and animates it
  // in over `duration` seconds; the delegate hears of the end with `context`.
  void showFrame(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& anitype, double duration,
                 const std::shared_ptr<QLRCoreAppFrame>& assign, const std::shared_ptr<QLRCoreAppFrame>& behind,
                 const std::shared_ptr<QLRCoreAnimationDelegate>& delegate, const std::string& context);
  // Puts the window on top at once.
  void showFrame(const std::shared_ptr<QLRCoreAppFrame>& frame);
  // Whether a show of the window waits for its page (this core shows at once: NO).
  bool delayShowFrame(const std::shared_ptr<QLRCoreAppFrame>& frame);
  // Animates the window out, then hides it (it stays in the content view).
  void hideFrame(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& anitype, double duration);
  // Animates the window out, then takes it off screen and closes its page.
  void closeFrame(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& anitype, double duration);
  void removeFrameFromParent(const std::shared_ptr<QLRCoreAppFrame>& frame);
  void setFrame(const std::shared_ptr<QLRCoreAppFrame>& frame, bool visiable);
  bool isClosing(const std::string& frameID) const { return closing_.count(frameID) > 0; }

  // Every animation started, in order, for tests: {"op", "window", "type", "duration"}.
  const std::vector<nlohmann::json>& TEST_transitions() const { return transitions_; }

 private:
  void animate(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& op, const std::string& anitype,
               double duration, bool in, std::function<void(bool)> completion);

  std::weak_ptr<QLRCoreApp> app_;
  std::shared_ptr<UIView> contentView_;
  std::set<std::string> closing_;
  std::vector<nlohmann::json> transitions_;
};
