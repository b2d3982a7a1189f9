#include "platform/ui/UIApplication.h"

#include <algorithm>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
  static auto app = std::make_shared<UIApplication>();
  return app;
}

void UIApplication::setStatusBarHidden(bool hidden, int64_t withAnimation) {
  statusBarHidden_ = hidden;
  lastStatusBarAnimation_ = withAnimation;
}

void UIApplication::makeKeyWindow(const std::shared_ptr<UIWindow>& window) {
  keyWindow_ = window;
  bool known = std::any_of(windows_.begin(), windows_.end(), [&](const auto& w) { return w.lock() == window; });
  if (!known) windows_.push_back(window);
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
  std::vector<std::shared_ptr<UIWindow>> out;
  for (const auto& w : windows_)
    if (auto strong = w.lock()) out.push_back(std::move(strong));
  return out;
}

namespace {
void post(const char* name) {
  NSNotificationCenter::defaultCenter().postNotificationName(name, UIApplication::sharedApplication());
}
}  // namespace

bool UIApplication::launch(const nlohmann::json& launchOptions) {
  if (!delegate_) return false;
  return delegate_->application(*this, launchOptions).value_or(true);
}

void UIApplication::enterBackground() {
  if (delegate_) delegate_->applicationDidEnterBackground(*this);
  post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::enterForeground() {
  if (delegate_) delegate_->applicationWillEnterForeground(*this);
  post(UIApplicationWillEnterForegroundNotification);
}

void UIApplication::resignActive() {
  if (delegate_) delegate_->applicationWillResignActive(*this);
  post(UIApplicationWillResignActiveNotification);
}

void UIApplication::becomeActive() {
  if (delegate_) delegate_->applicationDidBecomeActive(*this);
  post(UIApplicationDidBecomeActiveNotification);
}

std::optional<bool> UIApplication::openURL(const std::string& url, const nlohmann::json& options) {
  if (!delegate_) return std::nullopt;
  return delegate_->application(*this, url, options);
}

std::optional<bool> UIApplication::performShortcut(const UIApplicationShortcutItem& item) {
  if (!delegate_) return std::nullopt;
  std::optional<bool> handed;
  delegate_->application(*this, item, [&handed](bool value) { handed = value; });
  return handed;
}

UIApplication::ActivityAnswer UIApplication::continueUserActivity(const NSUserActivity& activity) {
  ActivityAnswer out;
  if (!delegate_) return out;
  out.answer = delegate_->application(*this, activity, [&out](std::optional<nlohmann::json> objects) {
    out.restorationHandlerCalled = true;
    out.restorationObjects = std::move(objects);
  });
  return out;
}

void UIApplication::rotateTo(int64_t orientation, double duration) {
  auto window = keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  if (root) {
    if (!root->shouldAutorotate() || !root->shouldAutorotateToInterfaceOrientation(orientation)) return;
  }
  statusBarOrientation_ = orientation;
  // The root container is the navigation controller's first child; tell every controller on
  // the path, as the system does.
  std::vector<std::shared_ptr<UIViewController>> told;
  if (root) told.push_back(root);
  if (auto nav = std::dynamic_pointer_cast<UINavigationController>(root))
    for (const auto& vc : nav->viewControllers()) told.push_back(vc);
  for (const auto& vc : told) vc->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void UIApplication::receiveMemoryWarning() {
  post(UIApplicationDidReceiveMemoryWarningNotification);
  auto window = keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  std::vector<std::shared_ptr<UIViewController>> told;
  if (root) told.push_back(root);
  if (auto nav = std::dynamic_pointer_cast<UINavigationController>(root))
    for (const auto& vc : nav->viewControllers()) told.push_back(vc);
  for (const auto& vc : told) vc->didReceiveMemoryWarning();
}

void UIApplication::terminate() {
  if (terminated_) return;
  terminated_ = true;
  if (delegate_) delegate_->applicationWillTerminate(*this);
  post(UIApplicationWillTerminateNotification);
  RunLoop::main().stop();
}

void UIApplication::TEST_reset() {
  delegate_.reset();
  statusBarHidden_ = false;
  lastStatusBarAnimation_ = UIStatusBarAnimationNone;
  statusBarStyle_ = UIStatusBarStyleDefault;
  statusBarOrientation_ = UIInterfaceOrientationPortrait;
  keyWindow_.reset();
  windows_.clear();
  terminated_ = false;
}

int UIApplicationMain(int, char**, const char*, const char* delegateClassName) {
  RunLoop::main().bindToCurrentThread();
  auto app = UIApplication::sharedApplication();
  auto object = ClassTable::shared().create(delegateClassName ? delegateClassName : "");
  auto delegate = std::dynamic_pointer_cast<UIApplicationDelegate>(object);
  if (!delegate) return 1;
  app->setDelegate(delegate);
  app->launch(nlohmann::json::object());
  app->becomeActive();
  RunLoop::main().run();
  if (!app->isTerminated()) app->terminate();
  return 0;
}
