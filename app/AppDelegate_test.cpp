/*
 * Checks the app delegate through the simulated application: launch order, forwarded events,
 * termination, orientation masks and status-bar forwarding. Most tests launch through the fixture,
 * drive the app or the delegate, and then read what the recording observer collected. Launch work
 * is split between the call itself and later main-queue turns, so tests call runUntilIdle,
 * directly or through launchAndStart, before they look at a started engine. Order is proved by
 * appending strings to a vector as things happen and comparing the whole vector.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include "app/AppShellFixture.h"
#include "app/ViewController.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/device/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {
// Adds a trace of launch steps to the shell fixture, and removes the notification observers that
// its tests register with the fixture as their key.
class AppDelegateTest : public AppShellFixture {
 protected:
  // The observer blocks capture this or a test's local variables, so they must be gone before the
  // fixture's own teardown and before the next test posts the same notification.
  void TearDown() override {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    AppShellFixture::TearDown();
  }

  // False covers two cases: no engine at all, and an engine that has been made but not started.
  bool started() const {
    auto core = QLRCore::Instance();
    return core && core->isStarted();
  }

  // The launch as seen from inside: what holds when the root view loads, when the debug-hub
  // notification is posted, when the launch returns and on the next turns of the main queue.
  std::vector<std::string> trace;
};

// Reports a single-orientation mask, which cannot equal the two-bit mask 2 | 8 in the settings, so
// the orientation test can tell which source answered.
class OrientationProbe : public UIViewController {
 public:
  int64_t supportedInterfaceOrientations() override { return UIInterfaceOrientationMaskLandscapeLeft; }
};

// Builds the trace from four vantage points and compares it as a whole, so a step that is missing,
// repeated or moved fails the test.
TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrderAndStartsOnTheNextTurn) {
  // This profile fixes the screen size that the 375 by 667 frame check below relies on.
  Device::current().setProfile(DeviceProfile::phoneWithoutNotch());
  // The debug notice is shown while the root view loads; full screen and the light style can
  // only reach the root container when the engine was made before it.
  useBundle(bundleWith({{"syncDebug", true}, {"fullScreen", true}, {"statusBarStyle", 1}}));
  // The probe runs inside the toast call, so it sees the delegate halfway through its launch: the
  // root is set, but the window is not yet key.
  observer->onToast = [this] {
    auto window = delegate->window();
    auto nav = delegate->rootViewController();
    const bool rootSet = window && nav && window->rootViewController() == nav &&
                         nav->topViewController() == delegate->h5ViewContoller() &&
                         delegate->h5ViewContoller()->navigationController() == nav;
    trace.push_back(std::string("view loaded: root ") + (rootSet ? "set" : "not set") + ", " +
                    (window && window->isKeyWindow() ? "key" : "not key") + ", " +
                    (started() ? "started" : "not started"));
    // This block is queued during the view load, behind the start that startMainApp queued
    // earlier. It therefore finds the engine started, and would report "not started" if the two
    // were swapped.
    DispatchQueue::main()->async(
        [this] { trace.push_back(std::string("turn after view load: ") + (started() ? "started" : "not started")); });
  };
  // The notification is posted at the end of the launch, when the window is already key and
  // visible but the queued start has not run. An attached object would add " with object" to the
  // entry and fail the comparison.
  NSNotificationCenter::defaultCenter().addObserver(this, "wxDebugModeopenHub", [this](const NSNotification& n) {
    auto window = delegate->window();
    trace.push_back(std::string("posted") + (n.object ? " with object" : "") + ": " +
                    (window && window->isKeyWindow() && !window->isHidden() ? "key and visible" : "not shown") + ", " +
                    (started() ? "started" : "not started"));
  });

  const nlohmann::json options = {{"launchedBy", "test"}};
  const bool answer = launch(options);
  // Taken before the queue is drained, this entry shows that launch returns without having started
  // the engine.
  trace.push_back(std::string("returned: ") + (started() ? "started" : "not started"));
  runUntilIdle();
  trace.push_back(std::string("idle: ") + (started() ? "started" : "not started"));

  EXPECT_TRUE(answer);
  EXPECT_EQ(trace, (std::vector<std::string>{"view loaded: root set, not key, not started",
                                             "posted: key and visible, not started", "returned: not started",
                                             "turn after view load: started", "idle: started"}));

  auto core = QLRCore::Instance();
  ASSERT_TRUE(core);
  // The launch options must arrive in the engine unchanged, and the delegate it holds must be the
  // very object the fixture made.
  EXPECT_EQ(core->launchOptions(), options);
  EXPECT_EQ(core->runMode(), 0);
  EXPECT_EQ(core->delegate(), std::static_pointer_cast<QLRCoreDelegate>(delegate));
  EXPECT_EQ(delegate->window()->frame(), UIScreen::mainScreen().bounds());
  EXPECT_EQ(delegate->window()->frame(), CGRectMake(0, 0, 375, 667));
  EXPECT_EQ(delegate->rootViewController()->viewControllers().size(), 1u);
  EXPECT_EQ(core->containerView(), delegate->h5ViewContoller()->view());
  EXPECT_EQ(core->persentViewController(), std::static_pointer_cast<UIViewController>(delegate->h5ViewContoller()));
  // Both values come from the bundle's settings, so they show that the engine passed them on to
  // the container.
  EXPECT_TRUE(delegate->h5ViewContoller()->isFullScreen());
  EXPECT_EQ(delegate->h5ViewContoller()->getStatusBarStyle(), std::optional<int64_t>(1));
}

TEST_F(AppDelegateTest, LaunchAnswersNoWhenTheEngineCannotInitAndStillBuildsTheWindow) {
  // The path names nothing in the sandbox, so the engine cannot initialise and the launch answers
  // false.
  useBundle(sandbox.file("no-such-bundle"));
  bool posted = false;
  NSNotificationCenter::defaultCenter().addObserver(this, "wxDebugModeopenHub",
                                                    [&](const NSNotification&) { posted = true; });

  EXPECT_FALSE(launch());
  runUntilIdle();

  // The queued start block has run by now. It found no instance and returned early, while the
  // window and controllers below were built as usual.
  EXPECT_FALSE(QLRCore::Instance());
  EXPECT_TRUE(posted);
  auto window = delegate->window();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(window->frame(), UIScreen::mainScreen().bounds());
  ASSERT_TRUE(delegate->rootViewController());
  EXPECT_EQ(window->rootViewController(), delegate->rootViewController());
  EXPECT_EQ(delegate->rootViewController()->topViewController(), delegate->h5ViewContoller());
  EXPECT_TRUE(delegate->h5ViewContoller()->isViewLoaded());
}

// Each system callback with its event number and object; the answers hold whether or not an
// engine is running.
TEST_F(AppDelegateTest, SystemEventsReachTheEngineWithTheirNumbersAndAnswers) {
  // The order matters: the first pass launches the app and its engine, and the second destroys
  // only the engine, so the same delegate answers both times.
  for (const bool engineRunning : {true, false}) {
    SCOPED_TRACE(engineRunning ? "engine running" : "no engine");
    if (engineRunning)
      launchAndStart();
    else
      QLRCore::destoryEngine();

    // The first four calls give events 2, 3, 15 and 16 without an object. The next three give 5,
    // 14 and 21, each with the object that its callback packed.
    app->enterBackground();
    app->enterForeground();
    app->resignActive();
    app->becomeActive();
    const auto opened = app->openURL("vexo://open?x=1", {{"sourceApplication", "dev.vexo.other"}});
    const auto handed = app->performShortcut({"scan", "Scan", {{"page", "scan.html"}}});
    const auto activity = app->continueUserActivity({"NSUserActivityTypeBrowsingWeb", "https://vexo.dev/p/1"});

    EXPECT_EQ(opened, std::optional<bool>(true));
    EXPECT_EQ(handed, std::optional<bool>(true));
    EXPECT_EQ(activity.answer, std::optional<bool>(true));
    EXPECT_TRUE(activity.restorationHandlerCalled);
    EXPECT_EQ(activity.restorationObjects, std::nullopt);
    if (engineRunning) {
      EXPECT_EQ(observer->eventsText(),
                "2 nil class, 3 nil class, 15 nil class, 16 nil class, "
                "5 [\"vexo://open?x=1\",{\"sourceApplication\":\"dev.vexo.other\"}] class, "
                "14 shortcut:scan class, 21 activity:https://vexo.dev/p/1 class");
    }
    // Dropping the first pass's seven events lets the check after the loop prove that nothing is
    // recorded once the engine is gone.
    observer->events.clear();
  }
  EXPECT_TRUE(observer->events.empty());
}

TEST_F(AppDelegateTest, ShortcutCompletionAndRestorationHandlerRunAfterTheEvent) {
  launchAndStart();
  std::vector<std::string> seen;
  // The delegate is called directly so that the test supplies the handler itself. Reading
  // eventsText inside the handler shows that the event had already been recorded when the handler
  // ran.
  delegate->application(*app, UIApplicationShortcutItem{"scan", "Scan", nlohmann::json::object()}, [&](bool value) {
    seen.push_back("completion " + std::to_string(value) + " after: " + observer->eventsText());
  });
  // Without this the shortcut event would also appear in the restoration entry.
  observer->events.clear();
  const auto answer =
      delegate->application(*app, NSUserActivity{"NSUserActivityTypeBrowsingWeb", "https://vexo.dev/a"},
                            [&](std::optional<nlohmann::json> objects) {
                              seen.push_back(std::string("restoration ") + (objects ? objects->dump() : "nil") +
                                             " after: " + observer->eventsText());
                            });

  EXPECT_EQ(answer, std::optional<bool>(true));
  // The completion value true prints as 1, and a missing restoration list prints as nil.
  EXPECT_EQ(seen, (std::vector<std::string>{"completion 1 after: 14 shortcut:scan class",
                                            "restoration nil after: 21 activity:https://vexo.dev/a class"}));
}

TEST_F(AppDelegateTest, TerminationDestroysTheEngineAndSendsNoEvent) {
  launchAndStart();
  ASSERT_TRUE(QLRCore::Instance());

  app->terminate();

  EXPECT_FALSE(QLRCore::Instance());
  EXPECT_TRUE(app->isTerminated());
  // launchAndStart cleared the launch's events, so any text here would come from the termination
  // itself.
  EXPECT_EQ(observer->eventsText(), "");
}

namespace {
// Says, as it goes, whether the engine (and with it the plugins) was still there.
class TeardownProbe : public UIViewController {
 public:
  explicit TeardownProbe(std::vector<std::string>& seen) : seen_(seen) {}
  // The entry is written at destruction, so it dates the moment when the last owner let go of the
  // controller.
  ~TeardownProbe() override { seen_.push_back(QLRCore::Instance() ? "before the engine" : "after the engine"); }

 private:
  // A reference to the test's own vector, which must outlive the probe.
  std::vector<std::string>& seen_;
};
}  // namespace

TEST_F(AppDelegateTest, TerminationLetsGoOfTheScreensBeforeTheEngine) {
  launchAndStart();
  std::vector<std::string> seen;
  // The test keeps no pointer to the probe, so the probe lives only as long as the presentation
  // holds it.
  delegate->h5ViewContoller()->presentViewController(std::make_shared<TeardownProbe>(seen), false);
  runUntilIdle();
  ASSERT_TRUE(delegate->h5ViewContoller()->presentedViewController());
  // Weak pointers let the test watch these objects without keeping them alive past termination.
  std::weak_ptr<UIWindow> window = delegate->window();
  std::weak_ptr<UIViewController> root = delegate->rootViewController(), container = delegate->h5ViewContoller();

  app->terminate();

  // A single entry also shows that the probe was destroyed exactly once. "after the engine" here
  // would mean that the screens had outlived the plugins.
  EXPECT_EQ(seen, std::vector<std::string>{"before the engine"});
  EXPECT_FALSE(QLRCore::Instance());
  EXPECT_TRUE(window.expired());
  EXPECT_TRUE(root.expired());
  EXPECT_TRUE(container.expired());
}

TEST_F(AppDelegateTest, MemoryWarningAndRotationGoToTheRunningInstance) {
  launchAndStart();
  app->receiveMemoryWarning();
  app->rotateTo(UIInterfaceOrientationLandscapeRight);
  app->rotateTo(UIInterfaceOrientationPortrait);
  // Landscape right arrives as 3 and portrait as 1. These events are marked "instance", unlike the
  // delegate's own, which go to the class.
  EXPECT_EQ(observer->eventsText(), "10 nil instance, 11 3 instance, 11 1 instance");
}

TEST_F(AppDelegateTest, OrientationsForWindowFollowTheShowingControllerElseTheSettings) {
  launchAndStart({{"supportedInterfaceOrientations", 2 | 8}});
  auto window = delegate->window();
  const int64_t settingsMask = 2 | 8;

  EXPECT_EQ(delegate->application(app.get(), window.get()), settingsMask);  // the root container is showing
  delegate->rootViewController()->pushViewController(std::make_shared<OrientationProbe>(), false);
  // The pushed probe is now the showing controller, so its mask replaces the settings' 10.
  EXPECT_EQ(delegate->application(app.get(), window.get()), UIInterfaceOrientationMaskLandscapeLeft);
  // A null app or window skips the controller lookup, so the settings answer even though the probe
  // is still on screen.
  EXPECT_EQ(delegate->application(nullptr, window.get()), settingsMask);
  EXPECT_EQ(delegate->application(app.get(), nullptr), settingsMask);
}

TEST_F(AppDelegateTest, StatusBarQuestionsOfTheEngineGoToTheRootContainer) {
  launchAndStart();
  auto core = QLRCore::Instance();
  // The calls go through the delegate pointer that the engine holds, so the test covers the link
  // from engine to container as well as the forwarding.
  auto asked = core->delegate();
  auto vc = delegate->h5ViewContoller();
  ASSERT_TRUE(asked);

  EXPECT_TRUE(asked->setStatusBarStyle(UIStatusBarStyleLightContent).has_value());
  EXPECT_EQ(asked->getStatusBarStyle(), std::optional<int64_t>(UIStatusBarStyleLightContent));
  EXPECT_TRUE(asked->wantsFullScreen(true).has_value());
  EXPECT_TRUE(vc->isFullScreen());
  // Full screen alone makes the bar count as hidden, since nothing has called setStatusBarHidden
  // yet.
  EXPECT_EQ(asked->getStatusBarHidden(), std::optional<bool>(true));
  EXPECT_TRUE(asked->setStatusBarHidden(false).has_value());
  EXPECT_TRUE(vc->statusBarHiddenNotBecauseOfFullScreen());
  EXPECT_TRUE(asked->setHomeIndicatorAutoHidden(true).has_value());
  EXPECT_TRUE(vc->prefersHomeIndicatorAutoHidden());

  // What the shell leaves to the core.
  EXPECT_FALSE(asked->setStatusBarBackground("#ffffff").has_value());
  EXPECT_FALSE(asked->closeCore().has_value());
  EXPECT_FALSE(asked->closeSplashScreen().has_value());
  EXPECT_FALSE(asked->settingLoadEnd().has_value());
}

TEST_F(AppDelegateTest, ADelegateNotYetLaunchedLeavesTheStatusBarToTheCore) {
  // This delegate is never given to the application, so it has no container and every forwarder
  // must answer nullopt.
  auto fresh = std::make_shared<AppDelegate>();
  EXPECT_EQ(fresh->getStatusBarHidden(), std::nullopt);
  EXPECT_FALSE(fresh->setStatusBarHidden(true).has_value());
  EXPECT_EQ(fresh->getStatusBarStyle(), std::nullopt);
  EXPECT_FALSE(fresh->setStatusBarStyle(1).has_value());
  EXPECT_FALSE(fresh->wantsFullScreen(true).has_value());
  EXPECT_FALSE(fresh->setHomeIndicatorAutoHidden(true).has_value());
}

TEST_F(AppDelegateTest, TheSystemMakesTheDelegateByClassName) {
  // Creation works from the string alone, which relies on the registration made in the fixture's
  // SetUp.
  auto object = ClassTable::shared().create("AppDelegate");
  EXPECT_TRUE(std::dynamic_pointer_cast<AppDelegate>(object));
}
}  // namespace
