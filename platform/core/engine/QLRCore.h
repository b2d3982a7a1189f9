#pragma once
// The engine: start-up and destruction, numbered system events, settings, the running app,
// the thread helpers, and the dispatch of page calls to plugins. One engine per process,
// made by initEngineWihtOptions and reached through Instance(). Main thread only, except
// the thread helpers, which any thread may call.
//
// Options are read from zeliArgv: --bundle DIR, --sandbox DIR, --calls FILE ("-": standard
// input). With process arguments present the app starts the host (platform/host) on the
// page calls of --calls once the engine has started.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreAppManager.h"
#include "platform/core/bundle/QLRCoreSettings.h"
#include "platform/runtime/NSObject.h"
#include "platform/ui/UIGeometry.h"

class QLRCoreDelegate;
class QLRCoreObserver;
class QLRCoreWindow;
class ShortcutServer;
class UIView;
class UIViewController;
class DispatchQueue;

// A call from a page: feature, action and arguments; synchronous or not.
struct PageCall {
  std::string page;
  std::string feature;
  std::string action;
  nlohmann::json args = nlohmann::json::array();
  bool sync = false;
};

// What the dispatch did: an error text for the caller, or the synchronous answer.
struct PageCallAnswer {
  std::optional<std::string> error;
  std::optional<std::string> syncText;
};

// Where the engine runs: the bundle, the sandbox and the page calls to serve.
struct QLRCoreLaunchArguments {
  std::string bundlePath;
  std::string sandboxPath;
  std::optional<std::string> callsPath;  // set when the process has arguments
  static QLRCoreLaunchArguments fromArgv(int argc, char** argv);
};

// What the core knows of the network: `netType` 1 means no connection.
struct QLRNetInfo {
  int64_t netType = 0;
};

class QLRCore : public NSObject {
 public:
  // Loads the bundle, prepares the sandbox and makes the engine; answers whether it could.
  static bool initEngineWihtOptions(const nlohmann::json& options, int64_t runMode,
                                    std::weak_ptr<QLRCoreDelegate> withDelegate);
  static std::shared_ptr<QLRCore> Instance();
  // The class form: life-cycle events from the app delegate.
  static void handleSysEvent(int64_t event, const std::any& withObject);
  static void destoryEngine();

  // Starts the first app.
  void start();
  bool isStarted() const { return started_; }
  // The instance form: events from the root container and the plugins.
  void instanceHandleSysEvent(int64_t event, const std::any& withObject);

  std::shared_ptr<QLRCoreSettings> settings() const { return settings_; }
  bool fullScreen() const { return settings_ && settings_->fullScreen; }
  bool lockScreen() const { return settings_ && settings_->lockScreen; }
  void setLockScreen(bool value) {
    if (settings_) settings_->lockScreen = value;
  }
  int64_t runMode() const { return runMode_; }
  // The network the phone is on (netType 1: none); main thread only.
  QLRNetInfo& netInfo() { return netInfo_; }
  const nlohmann::json& launchOptions() const { return launchOptions_; }
  // The bundle, sandbox and page calls this engine was made for.
  const QLRCoreLaunchArguments& launchArguments() const { return arguments_; }
  std::shared_ptr<QLRCoreDelegate> delegate() const { return delegate_.lock(); }

  void setContainerView(std::shared_ptr<UIView> view) { containerView_ = view; }
  std::shared_ptr<UIView> containerView() const { return containerView_.lock(); }
  void setPersentViewController(std::shared_ptr<UIViewController> vc) { presentingController_ = vc; }
  std::shared_ptr<UIViewController> persentViewController() const { return presentingController_.lock(); }
  void showLoadingPage() { ++loadingPagesShown_; }
  int loadingPagesShown() const { return loadingPagesShown_; }

  QLRCoreAppManager& appManager() { return appManager_; }

  // ---- the frame around the app's pages ----
  // The window's safe-area insets in the current interface orientation.
  UIEdgeInsets windowSafeAreaInsets() const;
  void updateSafeArea() {}
  int64_t statusBarOrientation() const;
  // This runtime shows no core window of its own.
  std::shared_ptr<QLRCoreWindow> coreWindow() const { return nullptr; }
  // Class forms of the engine's full-screen flag and status-bar style.
  static bool isFullScreen();
  static void setFullScreen(bool value);
  static int64_t getStatusBarStyle();
  static void setStatusBarStyle(int64_t style);
  // The insets the root view leaves around the pages: the status bar's, unless hidden.
  static UIEdgeInsets rootViewEdgeInsets();

  // An exchange with an outside app (login, payment, share) starts: the pages' features set
  // it before they send the user away; recorded for the app's return.
  void setIsOauth_Pay_Share(bool value) { isOauthPayShare_ = value; }
  bool isOauth_Pay_Share() const { return isOauthPayShare_; }

  // ---- home-screen shortcuts ----
  bool isCanCreateShortCut() const { return true; }
  bool isCreateShortCut() const { return isCreateShortCut_; }
  void setIsCreateShortCut(bool value) { isCreateShortCut_ = value; }
  // Serves the shortcut page on the loopback host (ShortcutServer).
  void startHttpServerForShortcut();

  // ---- threads (any thread) ----
  static void runInMainThread(std::function<void()> block);
  static void syncRunInMainThread(std::function<void()> block);
  // In order, one at a time, on the core's background queue.
  static void runInBackgroud(std::function<void()> block);
  // On the global pool, with no order.
  static void runInBackgroudConcurrent(std::function<void()> block);

  // ---- the native page engine (QLRCoreNativePages.cpp) ----
  // A synchronous module call of a web page into the native page of `inWeexInstance`; the
  // page's answer, or empty when there is no such page or it answers nothing. Any thread:
  // the page answers on the main thread.
  static std::optional<nlohmann::json> callNativeModuleSyncWithPayload(const nlohmann::json& payload,
                                                                      const std::string& inWeexInstance);

  // ---- page calls ----
  // Runs the call on the main thread: finds the app's feature, the frame's plugin object and
  // the action "<action>:". An action that throws is answered as an error (asynchronous
  // calls, code -100) or with nothing (synchronous ones).
  PageCallAnswer execPageCall(const PageCall& call);
  // The same, handing the call's arguments on to the action without a copy.
  PageCallAnswer execPageCall(PageCall&& call);

  std::shared_ptr<QLRCoreObserver> observer() const { return observer_; }
  void setObserver(std::shared_ptr<QLRCoreObserver> observer) { observer_ = std::move(observer); }

  // ---- the item store (QLRCoreItems.cpp): values kept for the engine's life, any thread ----
  // Null when nothing is kept under the key.
  nlohmann::json getItemForKey(const std::string& key) const;
  void setItem(const nlohmann::json& item, const std::string& forKey);

  // Tests: the launch arguments to use instead of zeliArgv's (no host unless callsPath is set).
  static void TEST_setLaunchArguments(std::optional<QLRCoreLaunchArguments> arguments);
  // Tests: the observer each engine made from now on starts with, so a launch can be watched
  // from its first step (null: none).
  static void TEST_setObserverForNewEngines(std::shared_ptr<QLRCoreObserver> observer);

  QLRCore() = default;
  ~QLRCore() override;

 private:
  PageCallAnswer execPageCallWithArguments(const PageCall& call, nlohmann::json arguments);
  bool load(const QLRCoreLaunchArguments& arguments);
  // Toasts shown anywhere reach this engine's observer while it runs.
  void tellObserverOfToasts();

  bool started_ = false;
  int64_t runMode_ = 0;
  QLRNetInfo netInfo_;
  nlohmann::json launchOptions_;
  QLRCoreLaunchArguments arguments_;
  std::weak_ptr<QLRCoreDelegate> delegate_;
  std::shared_ptr<QLRCoreSettings> settings_;
  std::weak_ptr<UIView> containerView_;
  std::weak_ptr<UIViewController> presentingController_;
  int loadingPagesShown_ = 0;
  QLRCoreAppManager appManager_;
  std::shared_ptr<QLRCoreObserver> observer_;
  int64_t statusBarStyle_ = 0;
  bool isCreateShortCut_ = false;
  bool isOauthPayShare_ = false;
  std::unique_ptr<ShortcutServer> shortcutServer_;
  // ---- the item store ----
  mutable std::mutex itemsMutex_;
  std::map<std::string, nlohmann::json> items_;  // guarded by itemsMutex_
};
