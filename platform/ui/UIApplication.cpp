/*
 * Carries the simulated system's events to the app and keeps the state they depend on: the
 * delegate, the windows, the status bar and the window each finger went to. The first call of
 * sharedApplication() connects the device's touchscreen, keyboard, input method, URL opener and
 * settings to one application object. Touches then go to windows and text to the first responder,
 * while life-cycle changes reach the delegate first and notification observers after it. Windows
 * are held weakly, so their owners decide how long they live. UIApplicationMain fixes the order of
 * a run: bind the run loop, create the delegate, launch, become active, run, terminate, release.
 */
#include "platform/ui/UIApplication.h"

#include <algorithm>

#include "platform/device/Device.h"
#include "platform/device/InputMethod.h"
#include "platform/device/URLOpener.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITextInput.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/foundation/MainThreadCheck.h"

namespace {
// A paste or an input method's composition to the first responder: a text input takes it as
// such, any other responder as typed text; false when nothing has focus.
bool sendTextInput(UIApplication& app, InputMethod::Input input, const std::string& text) {
  auto responder = UIResponder::currentFirstResponder();
  if (!responder) return false;
  auto textInput = std::dynamic_pointer_cast<UITextInput>(responder);
  // A responder that is no text input has no notion of marked text, so all three kinds of input
  // end up in sendText, where newlines and backspaces become key presses.
  if (!textInput) return app.sendText(text);
  switch (input) {
    case InputMethod::Input::Paste: textInput->paste(text); break;
    case InputMethod::Input::Compose: textInput->setMarkedText(text); break;
    case InputMethod::Input::Commit: textInput->commitMarkedText(text); break;
  }
  return true;
}
}  // namespace

// The initializer of the local static builds the application and connects the handlers once; later
// calls return the same object. The handlers hold it weakly, so they don't prolong its life, and
// once it is gone they do nothing or report failure.
std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
  static auto app = [] {
    auto made = std::make_shared<UIApplication>();
    // The simulated user's hands act on the app through these.
    auto& device = Device::current();
    std::weak_ptr<UIApplication> weak = made;
    device.touchscreen().setHandler([weak](const std::vector<TouchSample>& samples) {
      if (auto a = weak.lock()) a->sendTouches(samples);
    });
    device.touchscreen().setLocator([weak](const std::string& title) -> std::optional<Touchscreen::Point> {
      auto a = weak.lock();
      return a ? a->locateTitle(title) : std::nullopt;
    });
    device.keyboard().setHandler([weak](const std::string& text) {
      auto a = weak.lock();
      return a && a->sendText(text);
    });
    InputMethod::current().setHandler([weak](InputMethod::Input input, const std::string& text) {
      auto a = weak.lock();
      return a && sendTextInput(*a, input, text);
    });
    URLOpener::shared().setAppOpener([weak](const std::string& url, bool universalLink) {
      auto a = weak.lock();
      if (!a) return;
      // A universal link reaches the delegate as a browsing activity, any other URL through the
      // two-argument openURL. The three-argument overload goes the other way, out to URLOpener.
      if (universalLink) a->continueUserActivity(NSUserActivity{"NSUserActivityTypeBrowsingWeb", url});
      else a->openURL(url, nlohmann::json::object());
    });
    device.setRotationHandler([weak](int64_t orientation) {
      auto a = weak.lock();
      if (!a) return false;
      // The device has turned even if the interface refuses to follow, so observers hear of it
      // before rotateTo asks the root controller.
      NSNotificationCenter::defaultCenter().postNotificationName(UIDeviceOrientationDidChangeNotification);
      a->rotateTo(orientation);
      // rotateTo returns nothing; a refusal shows as a status bar orientation that differs from
      // the one requested.
      return a->statusBarOrientation() == orientation;
    });
    device.setInterfaceStyleHandler([weak] {
      if (auto a = weak.lock()) a->interfaceStyleDidChange();
    });
    return made;
  }();
  return app;
}

namespace {
// Visible windows, frontmost first.
std::vector<std::shared_ptr<UIWindow>> frontToBack(const std::vector<std::shared_ptr<UIWindow>>& windows) {
  std::vector<std::shared_ptr<UIWindow>> out;
  for (const auto& w : windows)
    if (!w->isHidden()) out.push_back(w);
  // Sorting upwards and then reversing also puts the later window first among equals. With A and B
  // at level 0 and C at level 1, listed in that order, the sort keeps A, B, C and the reversal
  // gives C, B, A; a stable descending sort would leave A before B.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
  std::reverse(out.begin(), out.end());
  return out;
}
}  // namespace

// Picks a window for a finger when it goes down and stays with it until the finger lifts or is
// cancelled, even if it slides over another window. The samples are grouped first, so a window
// gets its fingers of this batch in a single sendEvent.
void UIApplication::sendTouches(const std::vector<TouchSample>& samples) {
  std::map<UIWindow*, std::pair<std::shared_ptr<UIWindow>, std::vector<TouchSample>>> perWindow;
  std::vector<UIWindow*> order;
  auto ordered = frontToBack(windows());
  for (const auto& s : samples) {
    std::shared_ptr<UIWindow> target;
    if (s.phase == TouchSample::Began) {
      for (const auto& w : ordered)
        if (w->wantsTouchAt({s.x, s.y})) {
          target = w;
          break;
        }
      if (target) fingerWindows_[s.finger] = target;
    } else if (auto it = fingerWindows_.find(s.finger); it != fingerWindows_.end()) {
      // The window is read before the entry is erased, so the final sample still reaches it. If
      // the window has died, lock() gives null and the sample is dropped below.
      target = it->second.lock();
      if (s.phase == TouchSample::Ended || s.phase == TouchSample::Cancelled) fingerWindows_.erase(it);
    }
    // Also drops samples of a finger that went down where no window wanted it.
    if (!target) continue;
    auto& slot = perWindow[target.get()];
    // An empty slot means this is the window's first sample in the batch. The separate list keeps
    // that order, as the map itself is sorted by pointer value.
    if (!slot.first) order.push_back(target.get());
    slot.first = target;
    slot.second.push_back(s);
  }
  // The map's shared pointers keep the windows alive while events are handled, even if a handler
  // closes one of them.
  for (auto* w : order) perWindow[w].first->sendEvent(perWindow[w].second);
}

// Splits the text into runs and single key presses: "ab\bc\n" becomes insertText("ab"),
// deleteBackward, insertText("c") and insertText("\n"). The result tells whether something had
// focus at the start, not whether the whole text was taken.
bool UIApplication::sendText(const std::string& text) {
  if (!UIResponder::currentFirstResponder()) return false;
  // Runs of ordinary text go in whole (so multi-byte characters stay intact); the return
  // key and backspace go one by one, as separate key presses.
  std::string run;
  auto flush = [&run] {
    if (run.empty()) return;
    // The first responder is looked up anew for each piece, since handling the previous one may
    // have moved or ended the focus.
    if (auto r = UIResponder::currentFirstResponder()) r->insertText(run);
    run.clear();
  };
  for (char c : text) {
    if (c != '\b' && c != '\n') {
      run.push_back(c);
      continue;
    }
    flush();
    auto r = UIResponder::currentFirstResponder();
    // With the focus gone the rest of the text is dropped; the run was already cleared, so the
    // last flush() has nothing to send.
    if (!r) break;
    if (c == '\b') r->deleteBackward();
    else r->insertText("\n");
  }
  flush();
  return true;
}

// Tries the visible windows from the front and goes on to the next when one has no such view. The
// centre passes through two conversions, view to window and window to screen: a 100 by 40 view
// placed at (20, 300) in a window at the screen's origin gives (70, 320).
std::optional<std::pair<double, double>> UIApplication::locateTitle(const std::string& title) {
  for (const auto& w : frontToBack(windows())) {
    auto view = w->findViewWithTitle(title);
    if (!view) continue;
    auto b = view->bounds();
    auto inWindow = view->convertPoint({CGRectGetMidX(b), CGRectGetMidY(b)}, w.get());
    auto screen = w->convertToScreen(inWindow);
    return std::make_pair(screen.x, screen.y);
  }
  return std::nullopt;
}

void UIApplication::setStatusBarHidden(bool hidden, int64_t withAnimation) {
  VEXO_DCHECK_MAIN_THREAD();
  statusBarHidden_ = hidden;
  lastStatusBarAnimation_ = withAnimation;
}

// Null leaves the app without a key window. A window already listed keeps its place, so making it
// key does not bring it in front of others at its level.
void UIApplication::makeKeyWindow(const std::shared_ptr<UIWindow>& window) {
  keyWindow_ = window;
  addWindow(window);
}

void UIApplication::addWindow(const std::shared_ptr<UIWindow>& window) {
  if (!window) return;
  // Expired entries lock to null and so never match the window, which is known not to be null
  // here.
  bool known = std::any_of(windows_.begin(), windows_.end(), [&](const auto& w) { return w.lock() == window; });
  if (!known) windows_.push_back(window);
}

// Skips windows that have been destroyed; the strong pointers returned keep the others alive while
// the caller goes through them.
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
  // A delegate that doesn't implement the launch call counts as a successful launch; without a
  // delegate the launch fails.
  return delegate_->application(*this, launchOptions).value_or(true);
}

void UIApplication::enterBackground() {
  VEXO_DCHECK_MAIN_THREAD();
  if (delegate_) delegate_->applicationDidEnterBackground(*this);
  post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::enterForeground() {
  VEXO_DCHECK_MAIN_THREAD();
  if (delegate_) delegate_->applicationWillEnterForeground(*this);
  post(UIApplicationWillEnterForegroundNotification);
}

void UIApplication::resignActive() {
  VEXO_DCHECK_MAIN_THREAD();
  if (delegate_) delegate_->applicationWillResignActive(*this);
  post(UIApplicationWillResignActiveNotification);
}

void UIApplication::becomeActive() {
  VEXO_DCHECK_MAIN_THREAD();
  if (delegate_) delegate_->applicationDidBecomeActive(*this);
  post(UIApplicationDidBecomeActiveNotification);
}

std::optional<bool> UIApplication::openURL(const std::string& url, const nlohmann::json& options) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!delegate_) return std::nullopt;
  return delegate_->application(*this, url, options);
}

std::optional<bool> UIApplication::performShortcut(const UIApplicationShortcutItem& item) {
  if (!delegate_) return std::nullopt;
  std::optional<bool> handed;
  delegate_->application(*this, item, [&handed](bool value) { handed = value; });
  return handed;
}

// The flag is kept apart from the objects because the handler may be called with std::nullopt,
// which would otherwise look like no call.
UIApplication::ActivityAnswer UIApplication::continueUserActivity(const NSUserActivity& activity) {
  ActivityAnswer out;
  if (!delegate_) return out;
  out.answer = delegate_->application(*this, activity, [&out](std::optional<nlohmann::json> objects) {
    out.restorationHandlerCalled = true;
    out.restorationObjects = std::move(objects);
  });
  return out;
}

// Without a root controller nobody can refuse. With one, both questions must be answered yes, or
// the method returns before it has changed anything.
void UIApplication::rotateTo(int64_t orientation, double duration) {
  VEXO_DCHECK_MAIN_THREAD();
  auto window = keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  if (root) {
    if (!root->shouldAutorotate() || !root->shouldAutorotateToInterfaceOrientation(orientation)) return;
  }
  // The bounds are read on both sides of the assignment, so the comparison shows what the new
  // orientation did to the screen. If 320 by 480 becomes 480 by 320, the root hears the new size
  // and full-screen windows are resized; if the bounds stay equal, both steps are skipped.
  const CGRect before = UIScreen::mainScreen().bounds();
  statusBarOrientation_ = orientation;
  const CGRect after = UIScreen::mainScreen().bounds();
  if (root && after.size != before.size) root->viewWillTransitionToSize(after.size);  // before the views take it
  // Windows that filled the screen follow it into the new orientation, with their roots.
  if (after != before)
    for (const auto& w : windows()) {
      // A window with a frame of its own, such as a small overlay, is left as it is.
      if (w->frame() != before) continue;
      w->setFrame(after);
      if (auto vc = w->rootViewController(); vc && vc->isViewLoaded()) vc->view()->setFrame(w->bounds());
    }
  // The root container is the navigation controller's first child; tell every controller on
  // the path, as the system does.
  std::vector<std::shared_ptr<UIViewController>> told;
  if (root) told.push_back(root);
  // The controllers are copied into a list of strong pointers, so a callback may change the
  // navigation stack without disturbing the loop below.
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

void UIApplication::interfaceStyleDidChange() {
  VEXO_DCHECK_MAIN_THREAD();
  // Through the views, so popover contents and other controllers outside the presentation
  // chain hear it too.
  std::vector<std::shared_ptr<UIViewController>> told;
  // A stack of views still to visit, which starts with the hidden windows too. Controllers are
  // collected without duplicates and called after the walk, so their callbacks can change the view
  // tree.
  std::vector<std::shared_ptr<UIView>> pending;
  for (const auto& w : windows()) pending.push_back(w);
  while (!pending.empty()) {
    auto view = pending.back();
    pending.pop_back();
    if (auto vc = UIViewController::controllerOfView(*view); vc && std::find(told.begin(), told.end(), vc) == told.end())
      told.push_back(vc);
    for (const auto& sub : view->subviews()) pending.push_back(sub);
  }
  for (const auto& vc : told) vc->traitCollectionDidChange();
}

void UIApplication::terminate() {
  if (terminated_) return;
  // Set before the delegate is called, so a nested terminate() returns at once and the end is
  // announced a single time.
  terminated_ = true;
  if (delegate_) delegate_->applicationWillTerminate(*this);
  post(UIApplicationWillTerminateNotification);
  RunLoop::main().stop();
}

// The shared object itself stays, and with it the device handlers connected in
// sharedApplication().
void UIApplication::TEST_reset() {
  delegate_.reset();
  statusBarHidden_ = false;
  networkActivityIndicatorVisible_ = false;
  lastStatusBarAnimation_ = UIStatusBarAnimationNone;
  statusBarStyle_ = UIStatusBarStyleDefault;
  statusBarOrientation_ = UIInterfaceOrientationPortrait;
  keyWindow_.reset();
  windows_.clear();
  fingerWindows_.clear();
  terminated_ = false;
}

int UIApplicationMain(int, char**, const char*, const char* delegateClassName) {
  RunLoop::main().bindToCurrentThread();
  auto app = UIApplication::sharedApplication();
  auto object = ClassTable::shared().create(delegateClassName ? delegateClassName : "");
  auto delegate = std::dynamic_pointer_cast<UIApplicationDelegate>(object);
  // An unknown class, or one that is no application delegate, ends the process's run with 1 before
  // anything is launched.
  if (!delegate) return 1;
  app->setDelegate(delegate);
  app->launch(nlohmann::json::object());
  app->becomeActive();
  RunLoop::main().run();
  // The run loop can also end because it has no work left; the delegate and observers must still
  // hear of the termination then.
  if (!app->isTerminated()) app->terminate();
  // The delegate tore the app down as it was told of the end; what is left of it goes now,
  // before the process's statics: the delegate, then the work still queued for the app.
  app->setDelegate(nullptr);
  // These two locals share ownership of the delegate with the application, so it can't be
  // destroyed until both are released as well.
  delegate.reset();
  object.reset();
  TaskScheduler::shared().dropPendingWork();
  return 0;
}

bool UIApplication::canOpenURL(const std::string& url) const { return URLOpener::shared().canOpenURL(url); }

// The completion handler runs before this method returns, also when the URL can't be opened; it
// then gets false.
void UIApplication::openURL(const std::string& url, const nlohmann::json&, std::function<void(bool)> completionHandler) {
  const bool opened = URLOpener::shared().canOpenURL(url);
  if (opened) URLOpener::shared().open(url);
  if (completionHandler) completionHandler(opened);
}
