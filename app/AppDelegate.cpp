/*
 * Launch runs as one pass on the main thread: the engine is initialised, the window and its
 * controllers are built, and the engine's start is left for a later turn of the main queue. From
 * then on the methods mostly pass calls along. System callbacks become static
 * QLRCore::handleSysEvent calls, which need no engine instance here, and status-bar calls go to
 * h5ViewContoller_. Launch fills the three screen pointers and termination empties them, so the
 * forwarders check for null.
 */
#include "app/AppDelegate.h"

#include "app/ViewController.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/host/PageCallHost.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/core/engine/QLRSysEvent.h"

std::optional<bool> AppDelegate::application(UIApplication&, const nlohmann::json& launchOptions) {
  // The engine must exist before the root container, or its full-screen and status-bar settings
  // could not reach that container. A false result does not stop the launch: the window is still
  // built and the answer is returned at the end.
  const bool started = QLRCore::initEngineWihtOptions(launchOptions, 0, weakAs<AppDelegate>());
  window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
  h5ViewContoller_ = std::make_shared<ViewController>();
  rootViewController_ = UINavigationController::initWithRootViewController(h5ViewContoller_);
  // This only queues the start. It comes before the root view loads, so blocks that the loading
  // view puts on the main queue run after the engine has started.
  startMainApp();
  window_->setRootViewController(rootViewController_);
  window_->makeKeyAndVisible();
  showWXdebugHud();
  return started;
}

void AppDelegate::startMainApp() {
  // The weak capture keeps the queued block from extending the delegate's life. If the delegate
  // has gone by then, the engine still starts but no host is made.
  DispatchQueue::main()->async([weak = weakAs<AppDelegate>()] {
    auto core = QLRCore::Instance();
    // There is no instance when initialisation failed.
    if (!core) return;
    core->start();
    if (auto self = weak.lock()) self->startHost(*core);
  });
}

// With process arguments the app serves the page calls they name.
void AppDelegate::startHost(QLRCore& core) {
  const auto& callsPath = core.launchArguments().callsPath;
  // Without a calls path no host is made, and an existing host_ makes a second call do nothing.
  if (!callsPath || host_) return;
  host_ = std::make_shared<PageCallHost>(core, *callsPath);
  host_->begin();
}

void AppDelegate::showWXdebugHud() { NSNotificationCenter::defaultCenter().postNotificationName("wxDebugModeopenHub"); }

std::optional<bool> AppDelegate::application(UIApplication&, const std::string& url, const nlohmann::json& options) {
  // The URL and its options travel as one OpenURLRequest, and a reader must any_cast to exactly
  // that type. The answer is true with or without an engine.
  QLRCore::handleSysEvent(QLRSysEventOpenURL, std::any(OpenURLRequest{url, options}));
  return true;
}

std::optional<Done> AppDelegate::application(UIApplication&, const UIApplicationShortcutItem& item,
                                             std::function<void(bool)> completionHandler) {
  QLRCore::handleSysEvent(QLRSysEventShortcut, std::any(item));
  // The handler may be empty, and it runs only once the event call has returned.
  if (completionHandler) completionHandler(true);
  return done;
}

std::optional<bool> AppDelegate::application(UIApplication&, const NSUserActivity& activity,
                                             std::function<void(std::optional<nlohmann::json>)> restorationHandler) {
  QLRCore::handleSysEvent(QLRSysEventUniversalLink, std::any(activity));
  if (restorationHandler) restorationHandler(std::nullopt);
  return true;
}

std::optional<int64_t> AppDelegate::application(UIApplication* app, UIWindow* window) {
  // With both pointers given, the showing controller decides. Otherwise the settings mask is used,
  // for example 2 | 8 = 10, and portrait when there is no engine or no settings.
  if (app && window)
    if (auto showing = vn_findCurrentShowingViewController()) return showing->supportedInterfaceOrientations();
  auto core = QLRCore::Instance();
  auto settings = core ? core->settings() : nullptr;
  return settings ? settings->supportedInterfaceOrientations : UIInterfaceOrientationMaskPortrait;
}

std::optional<Done> AppDelegate::applicationDidEnterBackground(UIApplication&) {
  // An empty std::any marks an event that carries no object.
  QLRCore::handleSysEvent(QLRSysEventDidEnterBackground, std::any());
  return done;
}

std::optional<Done> AppDelegate::applicationWillEnterForeground(UIApplication&) {
  QLRCore::handleSysEvent(QLRSysEventWillEnterForeground, std::any());
  return done;
}

std::optional<Done> AppDelegate::applicationWillResignActive(UIApplication&) {
  QLRCore::handleSysEvent(QLRSysEventWillResignActive, std::any());
  return done;
}

std::optional<Done> AppDelegate::applicationDidBecomeActive(UIApplication&) {
  QLRCore::handleSysEvent(QLRSysEventDidBecomeActive, std::any());
  return done;
}

// The app ends in order: first what is on screen (the windows, what their roots present,
// the delegate's window and controllers), then the plugins (each frame closes, the engine is
// destroyed), then the host stops reading; process-wide services go with the process.
std::optional<Done> AppDelegate::applicationWillTerminate(UIApplication& app) {
  for (const auto& window : app.windows()) window->tearDown();
  if (window_) window_->tearDown();
  window_.reset();
  rootViewController_.reset();
  h5ViewContoller_.reset();
  QLRCore::destoryEngine();
  if (host_) host_->end();
  return done;
}

// Before launch there is no root container: the core then keeps its own behaviour.
std::optional<bool> AppDelegate::getStatusBarHidden() {
  // nullopt means no answer, which differs from an answer of false.
  return h5ViewContoller_ ? h5ViewContoller_->getStatusBarHidden() : std::nullopt;
}
std::optional<Done> AppDelegate::setStatusBarHidden(bool hidden) {
  return h5ViewContoller_ ? h5ViewContoller_->setStatusBarHidden(hidden) : std::nullopt;
}
std::optional<int64_t> AppDelegate::getStatusBarStyle() {
  return h5ViewContoller_ ? h5ViewContoller_->getStatusBarStyle() : std::nullopt;
}
std::optional<Done> AppDelegate::setStatusBarStyle(int64_t style) {
  return h5ViewContoller_ ? h5ViewContoller_->setStatusBarStyle(style) : std::nullopt;
}
std::optional<Done> AppDelegate::wantsFullScreen(bool fullScreen) {
  return h5ViewContoller_ ? h5ViewContoller_->wantsFullScreen(fullScreen) : std::nullopt;
}
std::optional<Done> AppDelegate::setHomeIndicatorAutoHidden(bool hidden) {
  return h5ViewContoller_ ? h5ViewContoller_->setHomeIndicatorAutoHidden(hidden) : std::nullopt;
}
