/*
 * Runs the root controller on simulated devices and checks what it leaves behind in its own
 * getters, in the application's status bar and in the events the observer records. Many tests loop
 * over rows, destroying the engine and resetting the application before each relaunch so that no
 * row inherits the bar or full-screen state of the one before. Version 6.0 stands for systems
 * where the controller sets the application's bar directly, and 7.0 and later for those where it
 * requests an appearance update instead. Update and animation counts are compared with a value
 * taken just before the call, because the launch itself may add to them.
 */
#include "app/ViewController.h"

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/AppShellFixture.h"
#include "platform/core/base/JLDeviceOSInfo.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/device/Device.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace {
DeviceProfile profileWithVersion(DeviceProfile profile, const std::string& version) {
  profile.systemVersion = version;
  return profile;
}

DeviceProfile phoneOn(const std::string& version) {
  return profileWithVersion(DeviceProfile::phoneWithoutNotch(), version);
}

DeviceProfile tabletWithoutIdiomQuery() {
  auto p = DeviceProfile::tablet();
  // With no idiom answer the controller takes the phone path, so this tablet hides its bar in
  // landscape, unlike the plain tablet profile.
  p.answersIdiomQuery = false;
  return p;
}

class ViewControllerTest : public AppShellFixture {
 protected:
  // Asks the delegate on every call instead of keeping a pointer, so a test that relaunches in a
  // loop reaches the current controller.
  std::shared_ptr<ViewController> vc() const { return delegate->h5ViewContoller(); }
  // Launches on the given device with the given engine settings.
  void launchOn(const DeviceProfile& profile, const nlohmann::json& settings = nlohmann::json::object()) {
    // The profile must be in place before the launch, because the controller already chooses its
    // status-bar path by system version while it is being constructed.
    Device::current().setProfile(profile);
    launchAndStart(settings);
  }
};

TEST_F(ViewControllerTest, TheOrdinalFollowsTheMajorVersion) {
  // The expected values equal the major version minus 5, never below 0: 11.4 gives 6, while 4.3
  // and 5.1 both give 0. Version 7.0 therefore has ordinal 2, the point from which controllers
  // decide about the bar.
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"4.3", 0}, {"5.1", 0}, {"6.0", 1}, {"7.0", 2}, {"11.4", 6}, {"17.0", 12}};
  for (const auto& [version, ordinal] : cases) {
    Device::current().setProfile(phoneOn(version));
    EXPECT_EQ(JLDeviceOSInfo::systemVersion(), ordinal) << version;
  }
}

TEST_F(ViewControllerTest, InitTakesFullScreenAndStyleFromTheSettings) {
  struct Case {
    const char* name;
    std::string version;
    bool barHiddenBefore;
    nlohmann::json settings;
    bool isFullScreen, appBarHidden;
    int64_t style, appStyle;
    bool appearanceUpdated;
  };
  // The constructor acts on the bar only when its current state differs from the fullScreen
  // setting. With the bar hidden and full screen on, nothing is requested. With the bar hidden and
  // full screen off, 6.0 shows it at once, while 17.0 only requests an update and the
  // application's flag stays true. The style follows the same split: style 1 reaches the
  // application on 6.0 but stays in the controller on 17.0.
  const std::vector<Case> cases = {
      {"plain", "17.0", false, {}, false, false, 0, 0, false},
      {"full screen, controllers decide", "17.0", false, {{"fullScreen", true}}, true, false, 0, 0, true},
      {"full screen, oldest system", "6.0", false, {{"fullScreen", true}}, true, true, 0, 0, false},
      {"bar hidden before, not full screen", "17.0", true, {}, false, true, 0, 0, true},
      {"bar hidden before, oldest system", "6.0", true, {}, false, false, 0, 0, false},
      {"bar hidden before and full screen", "17.0", true, {{"fullScreen", true}}, true, true, 0, 0, false},
      {"light style, controllers decide", "17.0", false, {{"statusBarStyle", 1}}, false, false, 1, 0, true},
      {"light style, oldest system", "6.0", false, {{"statusBarStyle", 1}}, false, false, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Device::current().setProfile(phoneOn(c.version));
    QLRCore::destoryEngine();
    app->TEST_reset();
    useBundle(bundleWith(c.settings));
    ASSERT_TRUE(QLRCore::initEngineWihtOptions(nlohmann::json::object(), 0, {}));
    // Has to come after the reset and before the constructor, which compares this state with the
    // fullScreen setting.
    app->setStatusBarHidden(c.barHiddenBefore);

    // Built directly, not through a launch, so the checks see the constructor's own effects.
    // Nothing here installs it as a root controller, which is why a requested update need not
    // change the application's flag.
    auto controller = std::make_shared<ViewController>();

    EXPECT_EQ(controller->isFullScreen(), c.isFullScreen);
    // The separate hidden mark starts out false, so at this point full screen alone decides the
    // answer.
    EXPECT_EQ(controller->prefersStatusBarHidden(), c.isFullScreen);
    EXPECT_EQ(app->isStatusBarHidden(), c.appBarHidden);
    EXPECT_EQ(controller->preferredStatusBarStyle(), c.style);
    EXPECT_EQ(controller->getStatusBarStyle(), std::optional<int64_t>(c.style));
    EXPECT_EQ(app->statusBarStyle(), c.appStyle);
    EXPECT_EQ(controller->statusBarAppearanceUpdates() > 0, c.appearanceUpdated);
  }
}

TEST_F(ViewControllerTest, ViewDidLoadHandsTheContainerToTheEngine) {
  launchAndStart();
  auto core = QLRCore::Instance();
  auto nav = delegate->rootViewController();

  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_TRUE(vc()->showLoadingView());
  EXPECT_FALSE(vc()->automaticallyAdjustsScrollViewInsets());
  EXPECT_EQ(vc()->view()->backgroundColor(), std::optional<UIColor>(UIColor::whiteColor()));
  EXPECT_EQ(core->containerView(), vc()->view());
  EXPECT_EQ(core->persentViewController(), std::static_pointer_cast<UIViewController>(vc()));
  EXPECT_EQ(core->loadingPagesShown(), 1);
  // These settings leave out syncDebug, so no notice may appear. The next test covers launches
  // that have it.
  EXPECT_TRUE(observer->toasts.empty());
}

TEST_F(ViewControllerTest, ADebugPlaygroundShowsItsNotice) {
  struct Case {
    std::string appID;
    std::string text;
  };
  // Both rows switch syncDebug on, so the app id alone selects the text.
  const std::vector<Case> cases = {
      {"Kestrix", "The current application is running on the re-signed playground."},
      {"VXSample",
       "The current application is running in the custom debugging playground. Please do not check the custom "
       "debugging playground when you package the official version."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appID);
    QLRCore::destoryEngine();
    // The observer outlives each launch in the loop, so old toasts must go before the size check
    // below can count this launch alone.
    observer->toasts.clear();
    useBundle(bundleWith({{"syncDebug", true}}, c.appID));
    ASSERT_TRUE(launch());
    ASSERT_EQ(observer->toasts.size(), 1u);
    EXPECT_EQ(observer->toasts[0].first, c.text);
    EXPECT_EQ(observer->toasts[0].second, 2);
  }
}

TEST_F(ViewControllerTest, Orientations) {
  // Each orientation n is allowed by bit 1 << n of the mask. The value 2 | 16 is 18, which holds
  // the bits for 1 and 4, so orientations 0, 2 and 3 are refused below.
  launchAndStart({{"supportedInterfaceOrientations", 2 | 16}});
  EXPECT_EQ(vc()->supportedInterfaceOrientations(), 2 | 16);
  EXPECT_TRUE(vc()->shouldAutorotate());
  EXPECT_EQ(vc()->preferredStatusBarUpdateAnimation(), UIStatusBarAnimationFade);
  const std::vector<std::pair<int64_t, bool>> withSettings = {{0, false}, {1, true}, {2, false}, {3, false}, {4, true}};
  for (const auto& [orientation, allowed] : withSettings)
    EXPECT_EQ(vc()->shouldAutorotateToInterfaceOrientation(orientation), allowed) << orientation;

  // The delegate still holds the controller after the engine is gone. With no settings to read it
  // falls back to portrait alone, which is orientation 1.
  QLRCore::destoryEngine();
  for (int64_t orientation = 0; orientation <= 4; ++orientation)
    EXPECT_EQ(vc()->shouldAutorotateToInterfaceOrientation(orientation), orientation == 1) << orientation;
  EXPECT_EQ(vc()->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
}

TEST_F(ViewControllerTest, RotationHidesTheBarOnPhonesInLandscapeAndAlwaysTellsTheEngine) {
  struct Case {
    const char* name;
    DeviceProfile profile;
    bool fullScreen;
    bool markedBefore;  // the core hid the bar before the rotation
    int64_t orientation;
    bool mark, barHidden;
    bool barTouched;
  };
  // The mark goes up only for a phone turning to landscape outside full screen, and only a phone
  // clears it on the way back to portrait. In the full-screen landscape row the application's flag
  // is still false from the launch, although prefersStatusBarHidden answers true. In the
  // full-screen portrait row the earlier setStatusBarHidden call made the flag true, and full
  // screen keeps it so after the mark is cleared.
  const std::vector<Case> cases = {
      {"phone to landscape right", phoneOn("17.0"), false, false, 3, true, true, true},
      {"phone to landscape left", phoneOn("17.0"), false, false, 4, true, true, true},
      {"phone to landscape while full screen", phoneOn("17.0"), true, false, 3, false, false, false},
      {"pad to landscape", DeviceProfile::tablet(), false, false, 3, false, false, false},
      {"no idiom answer counts as phone", tabletWithoutIdiomQuery(), false, false, 4, true, true, true},
      {"phone back to portrait", phoneOn("17.0"), false, true, 1, false, false, true},
      {"phone back to portrait while full screen", phoneOn("17.0"), true, true, 1, false, true, true},
      {"pad back to portrait", DeviceProfile::tablet(), false, true, 1, true, true, false},
      {"oldest phone to landscape", phoneOn("6.0"), false, false, 3, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QLRCore::destoryEngine();
    app->TEST_reset();
    // The mask 30 is 2 + 4 + 8 + 16, all four orientations, so the settings refuse none of the
    // rotations in the rows.
    launchOn(c.profile, {{"fullScreen", c.fullScreen}, {"supportedInterfaceOrientations", 30}});
    // Done before the counts are taken, so that the updates this call causes are not mistaken for
    // the rotation's.
    if (c.markedBefore) vc()->setStatusBarHidden(true);
    const bool barBefore = app->isStatusBarHidden();
    const int updatesBefore = vc()->statusBarAppearanceUpdates();
    const int blocksBefore = UIView::animationBlocksCommitted();

    app->rotateTo(c.orientation);

    EXPECT_EQ(vc()->statusBarHiddenNotBecauseOfFullScreen(), c.mark);
    EXPECT_EQ(app->isStatusBarHidden(), c.barHidden);
    EXPECT_EQ(vc()->prefersStatusBarHidden(), c.mark || c.fullScreen);
    // Any one of the three signs is enough, because the paths leave different traces: an
    // appearance update from system 7 on, an animation block on 6.0.
    const bool touched = vc()->statusBarAppearanceUpdates() != updatesBefore ||
                         UIView::animationBlocksCommitted() != blocksBefore || app->isStatusBarHidden() != barBefore;
    EXPECT_EQ(touched, c.barTouched);
    // The event carries the raw orientation, so a turn to 3 reads "11 3 instance". Rows that leave
    // the bar alone expect it too, since the engine has to hear of every rotation.
    EXPECT_EQ(observer->eventsText(), "11 " + std::to_string(c.orientation) + " instance");
  }
}

TEST_F(ViewControllerTest, ALockedScreenDoesNotRotate) {
  launchAndStart({{"lockScreen", true}});
  app->rotateTo(UIInterfaceOrientationLandscapeRight);
  // An allowed rotation records one event, so an empty text shows that the engine was told
  // nothing.
  EXPECT_EQ(observer->eventsText(), "");
  EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationPortrait);
}

TEST_F(ViewControllerTest, SetStatusBarHiddenAlwaysMarksTheBar) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    QLRCore::destoryEngine();
    app->TEST_reset();
    launchAndStart();
    // Makes sure that the mark seen afterwards comes from the call and not from the launch.
    ASSERT_FALSE(vc()->statusBarHiddenNotBecauseOfFullScreen());

    vc()->setStatusBarHidden(hidden);

    EXPECT_TRUE(vc()->statusBarHiddenNotBecauseOfFullScreen());
    EXPECT_TRUE(vc()->prefersStatusBarHidden());
    EXPECT_EQ(app->isStatusBarHidden(), hidden);
    // Hiding takes effect at once, while showing fades in.
    EXPECT_EQ(app->lastStatusBarAnimation(), hidden ? UIStatusBarAnimationNone : UIStatusBarAnimationFade);
    EXPECT_FALSE(vc()->isFullScreen());
  }
}

TEST_F(ViewControllerTest, GetStatusBarHiddenAnswersFullScreenFromTheSecondOrdinal) {
  struct Case {
    std::string version;
    bool answer;
  };
  // From 7.0 on the answer is the full-screen state, so a bar hidden for another reason still
  // gives false. On 6.0 the answer is the application's own flag, which the call below has already
  // made true.
  for (const auto& c : std::vector<Case>{{"17.0", false}, {"7.0", false}, {"6.0", true}}) {
    SCOPED_TRACE(c.version);
    QLRCore::destoryEngine();
    app->TEST_reset();
    launchOn(phoneOn(c.version));
    vc()->setStatusBarHidden(true);  // hidden, but not for full screen
    EXPECT_EQ(vc()->getStatusBarHidden(), std::optional<bool>(c.answer));
    vc()->wantsFullScreen(true);
    EXPECT_EQ(vc()->getStatusBarHidden(), std::optional<bool>(true));
  }
}

TEST_F(ViewControllerTest, WantsFullScreenChangesOnlyOnANewValue) {
  struct Case {
    std::string version;
    bool value;
    bool changes;
    std::string events;
  };
  // Full screen is off after the launch, so passing false matches the stored value and must have
  // no effect. Passing true changes the bar on both systems, but only 6.0 also sends the engine an
  // event, with orientation 0 in it.
  const std::vector<Case> cases = {
      {"17.0", true, true, ""},
      {"6.0", true, true, "11 0 instance"},
      {"17.0", false, false, ""},
      {"6.0", false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version + (c.value ? " on" : " off"));
    QLRCore::destoryEngine();
    app->TEST_reset();
    launchOn(phoneOn(c.version));
    const int updatesBefore = vc()->statusBarAppearanceUpdates();
    const int blocksBefore = UIView::animationBlocksCommitted();
    const CGRect frameBefore = vc()->view()->frame();

    vc()->wantsFullScreen(c.value);

    EXPECT_EQ(vc()->isFullScreen(), c.value);
    EXPECT_EQ(app->isStatusBarHidden(), c.value);
    EXPECT_EQ(observer->eventsText(), c.events);
    const bool touched = vc()->statusBarAppearanceUpdates() != updatesBefore ||
                         UIView::animationBlocksCommitted() != blocksBefore || vc()->view()->frame() != frameBefore;
    EXPECT_EQ(touched, c.changes);
    // Entering full screen hides the bar without raising the mark, so a later rotation can treat
    // the two reasons separately.
    EXPECT_FALSE(vc()->statusBarHiddenNotBecauseOfFullScreen());
  }
}

// On the oldest systems the root view makes room for a visible bar itself.
TEST_F(ViewControllerTest, TheOldestSystemGivesTwentyPointsToAVisibleBar) {
  struct Case {
    const char* name;
    std::string version;
    int64_t barOrientation;
    bool hidden;
    CGRect frame;
    int64_t animation;
    bool animated;
  };
  const CGRect full = CGRectMake(0, 0, 375, 667);
  // A visible bar takes 20 points from the 375 x 667 view. In both portrait orientations the view
  // moves down and loses height, 667 - 20 = 647. In both landscape ones it keeps its origin and
  // loses width, 375 - 20 = 355. On 7.0 the frame stays full even with the bar shown.
  const std::vector<Case> cases = {
      {"shown in portrait", "6.0", 1, false, CGRectMake(0, 20, 375, 647), UIStatusBarAnimationFade, true},
      {"shown upside down", "6.0", 2, false, CGRectMake(0, 20, 375, 647), UIStatusBarAnimationFade, true},
      {"shown in landscape right", "6.0", 3, false, CGRectMake(0, 0, 355, 667), UIStatusBarAnimationFade, true},
      {"shown in landscape left", "6.0", 4, false, CGRectMake(0, 0, 355, 667), UIStatusBarAnimationFade, true},
      {"hidden", "6.0", 1, true, full, UIStatusBarAnimationNone, true},
      {"controllers decide", "7.0", 1, false, full, UIStatusBarAnimationFade, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QLRCore::destoryEngine();
    app->TEST_reset();
    launchOn(phoneOn(c.version));
    // Set directly because rotateTo would run the controller's rotation handling, which hides the
    // bar by itself in landscape.
    app->setStatusBarOrientation(c.barOrientation);
    const int blocksBefore = UIView::animationBlocksCommitted();
    const int updatesBefore = vc()->statusBarAppearanceUpdates();

    vc()->vn_setStatusBarHidden(c.hidden);

    EXPECT_EQ(vc()->view()->frame(), c.frame);
    EXPECT_EQ(app->isStatusBarHidden(), c.hidden);
    EXPECT_EQ(app->lastStatusBarAnimation(), c.animation);
    // Exactly one of the two paths may run: a single animation block on 6.0, or a single
    // appearance update on 7.0.
    EXPECT_EQ(UIView::animationBlocksCommitted() - blocksBefore, c.animated ? 1 : 0);
    EXPECT_EQ(vc()->statusBarAppearanceUpdates() - updatesBefore, c.animated ? 0 : 1);
  }
}

TEST_F(ViewControllerTest, SetStatusBarStyleSkipsTheShownStyle) {
  for (const std::string version : {"17.0", "6.0"}) {
    SCOPED_TRACE(version);
    QLRCore::destoryEngine();
    app->TEST_reset();
    launchOn(phoneOn(version));
    const bool controllersDecide = version != "6.0";
    int updates = vc()->statusBarAppearanceUpdates();

    vc()->setStatusBarStyle(UIStatusBarStyleDefault);  // already shown
    EXPECT_EQ(vc()->statusBarAppearanceUpdates(), updates);

    // Each style differs from the one before it, starting from the default, so none is skipped as
    // already shown. On 17.0 this adds three updates to the starting count, one for each style.
    for (const int64_t style : {UIStatusBarStyleLightContent, UIStatusBarStyleDefault, UIStatusBarStyleDarkContent}) {
      vc()->setStatusBarStyle(style);
      EXPECT_EQ(vc()->getStatusBarStyle(), std::optional<int64_t>(style)) << style;
      if (controllersDecide)
        EXPECT_EQ(vc()->statusBarAppearanceUpdates(), ++updates) << style;
      else
        EXPECT_EQ(app->statusBarStyle(), style) << style;
    }
    vc()->setStatusBarStyle(UIStatusBarStyleDarkContent);  // shown now
    // On 17.0 the expected count includes the three changes above. On 6.0 it is still the starting
    // count, because styles go straight to the application there.
    EXPECT_EQ(vc()->statusBarAppearanceUpdates(), updates);
  }
}

TEST_F(ViewControllerTest, HomeIndicatorUpdatesFromSystemEleven) {
  // Version 10.3 stores the flag but requests no update, since the system only asks controllers
  // about the home indicator from 11 on.
  for (const auto& [version, updates] :
       std::vector<std::pair<std::string, int>>{{"10.3", 0}, {"11.0", 1}, {"17.0", 1}}) {
    SCOPED_TRACE(version);
    QLRCore::destoryEngine();
    app->TEST_reset();
    launchOn(phoneOn(version));
    vc()->setHomeIndicatorAutoHidden(false);  // unchanged
    EXPECT_EQ(vc()->homeIndicatorUpdates(), 0);
    vc()->setHomeIndicatorAutoHidden(true);
    EXPECT_TRUE(vc()->vn_homeIndicatorAutoHidden());
    EXPECT_TRUE(vc()->prefersHomeIndicatorAutoHidden());
    EXPECT_EQ(vc()->homeIndicatorUpdates(), updates);
    // Repeating the stored value must not request another update, so the count stays at 0 or 1 as
    // the row says.
    vc()->setHomeIndicatorAutoHidden(true);
    EXPECT_EQ(vc()->homeIndicatorUpdates(), updates);
  }
}

TEST_F(ViewControllerTest, WithoutAnEngineEventsGoNowhere) {
  launchAndStart();
  QLRCore::destoryEngine();
  vc()->didReceiveMemoryWarning();
  // Called directly, so the controller runs its rotation handling although there is no engine to
  // notify. It has to precede wantsFullScreen, because a turn to landscape in full screen would
  // not raise the mark checked at the end.
  vc()->willAnimateRotationToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft, 0.3);
  vc()->wantsFullScreen(true);
  EXPECT_EQ(observer->eventsText(), "");
  // The bar handling does not depend on the engine: the rotation raised the mark, and entering
  // full screen afterwards left it standing.
  EXPECT_TRUE(vc()->statusBarHiddenNotBecauseOfFullScreen());
}
}  // namespace
