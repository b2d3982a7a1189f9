#pragma once
// The running application: its delegate, windows and status bar, and the system's side of
// the app's life cycle (the simulated system calls the delegate through it). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/Touchscreen.h"
#include "platform/runtime/NSObject.h"
#include "platform/ui/UIKitTypes.h"

class UIApplicationDelegate;
class UIWindow;

// The platform's life-cycle notifications, posted with the application as object.
inline constexpr const char* UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

class UIApplication : public NSObject {
 public:
  static std::shared_ptr<UIApplication> sharedApplication();

  std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden) { setStatusBarHidden(hidden, UIStatusBarAnimationNone); }
  void setStatusBarHidden(bool hidden, int64_t withAnimation);
  int64_t lastStatusBarAnimation() const { return lastStatusBarAnimation_; }
  int64_t statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(int64_t style) { statusBarStyle_ = style; }
  // The spinner in the status bar that says the app uses the network.
  bool isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
  void setNetworkActivityIndicatorVisible(bool visible) { networkActivityIndicatorVisible_ = visible; }
  int64_t statusBarOrientation() const { return statusBarOrientation_; }
  void setStatusBarOrientation(int64_t o) { statusBarOrientation_ = o; }

  // The app asks the system to open a URL in another app (platform/device/URLOpener).
  bool canOpenURL(const std::string& url) const;
  void openURL(const std::string& url, const nlohmann::json& options, std::function<void(bool)> completionHandler);

  std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }
  void makeKeyWindow(const std::shared_ptr<UIWindow>& window);
  // Lists a shown window (weakly) without making it key.
  void addWindow(const std::shared_ptr<UIWindow>& window);
  std::vector<std::shared_ptr<UIWindow>> windows() const;

  // ---- the system's side: the simulated device and the host call these ----
  bool launch(const nlohmann::json& launchOptions);
  void enterBackground();
  void enterForeground();
  void resignActive();
  void becomeActive();
  std::optional<bool> openURL(const std::string& url, const nlohmann::json& options);
  // Answers the value the app handed to the completion handler, if it called it.
  std::optional<bool> performShortcut(const UIApplicationShortcutItem& item);
  struct ActivityAnswer {
    std::optional<bool> answer;
    bool restorationHandlerCalled = false;
    std::optional<nlohmann::json> restorationObjects;
  };
  ActivityAnswer continueUserActivity(const NSUserActivity& activity);
  // Rotates the interface: the root controller is told (and, when the screen's size changes,
  // told the new size, which it passes to its children and what it presents), then the
  // orientation changes.
  void rotateTo(int64_t orientation, double duration = 0.3);
  void receiveMemoryWarning();
  // Tells the controllers of every window's views of a new interface style.
  void interfaceStyleDidChange();
  void terminate();
  bool isTerminated() const { return terminated_; }

  // The device's touches, to the frontmost visible window that has a view under each finger.
  void sendTouches(const std::vector<TouchSample>& samples);
  // Keyboard text to the first responder; false when nothing has focus.
  bool sendText(const std::string& text);
  // The screen point of the frontmost view showing `title`, in the frontmost window.
  std::optional<std::pair<double, double>> locateTitle(const std::string& title);

  // Back to a freshly started process: no delegate, windows or status-bar changes.
  void TEST_reset();

 private:
  std::shared_ptr<UIApplicationDelegate> delegate_;
  bool statusBarHidden_ = false;
  bool networkActivityIndicatorVisible_ = false;
  int64_t lastStatusBarAnimation_ = UIStatusBarAnimationNone;
  int64_t statusBarStyle_ = UIStatusBarStyleDefault;
  int64_t statusBarOrientation_ = UIInterfaceOrientationPortrait;
  std::weak_ptr<UIWindow> keyWindow_;
  std::vector<std::weak_ptr<UIWindow>> windows_;
  bool terminated_ = false;
  std::map<int64_t, std::weak_ptr<UIWindow>> fingerWindows_;  // which window each finger went to
};

// Creates the application and its delegate (by class name, through the class table), sends
// the launch, then runs the main run loop until the app terminates or has nothing left to do.
// Then, before it returns, it lets go of the delegate and drops the work still queued, so
// nothing of the app is left to the process's statics.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);
