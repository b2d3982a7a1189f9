#pragma once
// The app delegate: launches the engine (and the host, given page calls), builds the window
// and the root container, forwards the system's events to the engine as numbered events, and
// forwards the engine's status-bar questions to the root container. Main thread only.
#include <memory>

#include "platform/core/engine/QLRCoreDelegate.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UIResponder.h"

class UIWindow;
class UINavigationController;
class ViewController;
class PageCallHost;
class QLRCore;

class AppDelegate : public UIResponder, public UIApplicationDelegate, public QLRCoreDelegate {
 public:
  std::shared_ptr<UIWindow> window() const { return window_; }
  std::shared_ptr<UINavigationController> rootViewController() const { return rootViewController_; }
  std::shared_ptr<ViewController> h5ViewContoller() const { return h5ViewContoller_; }

  // UIApplicationDelegate
  std::optional<bool> application(UIApplication& app, const nlohmann::json& launchOptions) override;
  std::optional<bool> application(UIApplication& app, const std::string& url, const nlohmann::json& options) override;
  std::optional<Done> application(UIApplication& app, const UIApplicationShortcutItem& item,
                                  std::function<void(bool)> completionHandler) override;
  std::optional<bool> application(UIApplication& app, const NSUserActivity& activity,
                                  std::function<void(std::optional<nlohmann::json>)> restorationHandler) override;
  std::optional<int64_t> application(UIApplication* app, UIWindow* window) override;
  std::optional<Done> applicationDidEnterBackground(UIApplication&) override;
  std::optional<Done> applicationWillEnterForeground(UIApplication&) override;
  std::optional<Done> applicationWillResignActive(UIApplication&) override;
  std::optional<Done> applicationDidBecomeActive(UIApplication&) override;
  std::optional<Done> applicationWillTerminate(UIApplication&) override;

  // QLRCoreDelegate: forwarded to the root container.
  std::optional<bool> getStatusBarHidden() override;
  std::optional<Done> setStatusBarHidden(bool hidden) override;
  std::optional<int64_t> getStatusBarStyle() override;
  std::optional<Done> setStatusBarStyle(int64_t style) override;
  std::optional<Done> wantsFullScreen(bool fullScreen) override;
  std::optional<Done> setHomeIndicatorAutoHidden(bool hidden) override;

 private:
  void startMainApp();
  void startHost(QLRCore& core);
  void showWXdebugHud();

  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<UINavigationController> rootViewController_;
  std::shared_ptr<ViewController> h5ViewContoller_;
  std::shared_ptr<PageCallHost> host_;  // the JSON-lines host, when the process has arguments
};
