/*
 * Tests the popover on a tablet profile, driving taps, rotation and time through the simulated
 * device. One test follows an animated popover from presenting to a tap outside, the other an
 * unanimated one through a turn and a dismissal in code. Content records the order of appearance
 * calls, and Listener counts dismissals and moves the anchor.
 */
#include "platform/ui/UIPopoverController.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIPopoverControllerDelegate.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewController.h"

namespace {
class Content : public UIViewController {
 public:
  std::vector<std::string> calls;

 protected:
  void viewWillAppear(bool) override { calls.push_back("willAppear"); }
  void viewDidAppear(bool) override { calls.push_back("didAppear"); }
  void viewWillDisappear(bool) override { calls.push_back("willDisappear"); }
  void viewDidDisappear(bool) override { calls.push_back("didDisappear"); }
};

class Listener : public UIPopoverControllerDelegate {
 public:
  std::optional<Done> popoverControllerDidDismissPopover(UIPopoverController&) override {
    ++dismissed;
    return done;
  }
  std::optional<Done> popoverController(UIPopoverController&, CGRect& rect, std::shared_ptr<UIView>&) override {
    rect = moveTo;
    return done;
  }
  int dismissed = 0;
  // Differs from the y of 350 used for presenting, so a moved anchor can be told from the old one.
  CGRect moveTo = CGRectMake(100, 700, 1, 1);
};

class UIPopoverControllerTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    Device::current().setProfile(DeviceProfile::tablet());
    // As large as the screen, so that the anchor rectangles in the tests can be read as window
    // positions.
    anchorView = addView(UIScreen::mainScreen().bounds());
  }
  std::shared_ptr<UIView> anchorView;
};
}  // namespace

TEST_F(UIPopoverControllerTest, ShowsBesideTheAnchorAndGoesOnATapOutside) {
  auto content = std::make_shared<Content>();
  auto popover = UIPopoverController::initWithContentViewController(content);
  auto listener = std::make_shared<Listener>();
  popover->setDelegate(listener);
  popover->presentPopoverFromRect(CGRectMake(410, 350, 1, 1), anchorView, UIPopoverArrowDirectionUp, true);
  EXPECT_TRUE(popover->isPopoverVisible());
  // Just past the 0.2 second fade, whose completion sends didAppear.
  advance(0.25);
  EXPECT_EQ(content->calls, (std::vector<std::string>{"willAppear", "didAppear"}));
  const CGRect box = popover->boxFrame();
  EXPECT_NEAR(CGRectGetMidX(box), 410.5, 1);  // centred under the anchor
  // The anchor's bottom edge is 350 + 1 = 351, and the box starts beyond it by the arrow's 13.
  EXPECT_GT(box.origin.y, 351);
  EXPECT_EQ(content->view()->window(), window());
  Device::current().touchscreen().tap({CGRectGetMidX(box), CGRectGetMidY(box)});  // inside: stays
  runUntilIdle();
  EXPECT_EQ(listener->dismissed, 0);
  // The box is 320 wide around x = 410.5, so its left edge is near 250 and x = 30 is well outside.
  Device::current().touchscreen().tap({30, 1150});
  advance(0.25);
  EXPECT_EQ(listener->dismissed, 1);
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_FALSE(content->view()->window());
  EXPECT_EQ(content->calls.back(), "didDisappear");
}

TEST_F(UIPopoverControllerTest, DismissingInCodeTellsNoDelegateAndTurningAsksWhereToPoint) {
  auto popover = UIPopoverController::initWithContentViewController(std::make_shared<Content>());
  auto listener = std::make_shared<Listener>();
  popover->setDelegate(listener);
  popover->presentPopoverFromRect(CGRectMake(410, 350, 1, 1), anchorView, UIPopoverArrowDirectionAny, false);
  runUntilIdle();
  Device::current().rotate(3);
  // Time for the turn and for the queued call that asks the delegate.
  advance(0.35);
  EXPECT_EQ(popover->anchorRect().origin.y, 700);
  popover->dismissPopoverAnimated(false);
  runUntilIdle();
  // Still zero, though the listener was set and had answered the turn.
  EXPECT_EQ(listener->dismissed, 0);
  EXPECT_FALSE(popover->isPopoverVisible());
}
