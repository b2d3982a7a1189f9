/*
 * Launches the app shell and checks what its navigation controller answers about rotation while
 * the top controller, the engine's lock and the engine itself change. The settings passed at
 * launch supply the root container's orientation mask. The last test turns the device to show that
 * these answers really decide whether the interface rotates.
 */
#include "app/UINavigationControllerOrient.h"

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/AppShellFixture.h"
#include "app/ViewController.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UINavigationController.h"

namespace {
// Stands for a foreign top controller: its landscape mask must never show through in the answers.
class LandscapeOnly : public UIViewController {
 public:
  int64_t supportedInterfaceOrientations() override { return UIInterfaceOrientationMaskLandscape; }
};

class ARootContainerSubclass : public ViewController {};

using UINavigationControllerOrientTest = AppShellFixture;

TEST_F(UINavigationControllerOrientTest, OrientationsAreTheRootContainersElsePortrait) {
  // The mask allows portrait (2) and both landscapes (8 and 16), so it differs from the portrait
  // fallback.
  launchAndStart({{"supportedInterfaceOrientations", 2 | 8 | 16}});
  auto nav = delegate->rootViewController();
  EXPECT_EQ(nav->supportedInterfaceOrientations(), 2 | 8 | 16);

  nav->pushViewController(std::make_shared<LandscapeOnly>(), false);
  EXPECT_EQ(nav->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);

  // A subclass counts as a root container too, so the mask from the settings returns.
  nav->pushViewController(std::make_shared<ARootContainerSubclass>(), false);
  EXPECT_EQ(nav->supportedInterfaceOrientations(), 2 | 8 | 16);

  auto other = UINavigationController::initWithRootViewController(std::make_shared<LandscapeOnly>());
  EXPECT_EQ(other->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
  auto empty = UINavigationController::initWithRootViewController(nullptr);
  EXPECT_EQ(empty->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
}

TEST_F(UINavigationControllerOrientTest, RotationFollowsTheEnginesLock) {
  launchAndStart();
  auto nav = delegate->rootViewController();
  auto core = QLRCore::Instance();
  EXPECT_TRUE(nav->shouldAutorotate());
  core->setLockScreen(true);
  EXPECT_FALSE(nav->shouldAutorotate());
  core->setLockScreen(false);
  EXPECT_TRUE(nav->shouldAutorotate());

  // With the engine gone, the lock cannot be asked and rotation is allowed.
  QLRCore::destoryEngine();
  EXPECT_TRUE(nav->shouldAutorotate());
}

TEST_F(UINavigationControllerOrientTest, PortraitOnlyControllerOnTopStopsLandscapeRotation) {
  // 30 = 2 + 4 + 8 + 16 allows every orientation, so only the controller pushed on top can stop
  // the turn.
  launchAndStart({{"supportedInterfaceOrientations", 30}});
  delegate->rootViewController()->pushViewController(std::make_shared<LandscapeOnly>(), false);
  app->rotateTo(UIInterfaceOrientationLandscapeRight);
  EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationPortrait);
  // A refused rotation must not reach the engine as an event either.
  EXPECT_EQ(observer->eventsText(), "");
}
}  // namespace
