/*
 * Drives alerts and action sheets through the simulated touchscreen and keyboard, and checks what
 * is on screen and which handlers ran. The fixture gives each test a root controller to present
 * from, and its action helper records the title of each handled action. Tests step the clock by
 * 0.3 after a tap, because handlers run only once the dismissal has finished.
 */
#include "platform/ui/UIAlertController.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
class UIAlertControllerTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    root = std::make_shared<UIViewController>();
    window()->setRootViewController(root);
  }
  Touchscreen& screen() { return Device::current().touchscreen(); }
  std::shared_ptr<UIAlertAction> action(const std::string& title, UIAlertActionStyle style) {
    // The title is copied into the closure, while handled is reached through the fixture, which
    // has to outlive the action.
    return UIAlertAction::actionWithTitle(title, style, [this, title](UIAlertAction&) { handled.push_back(title); });
  }
  std::shared_ptr<UIViewController> root;
  std::vector<std::string> handled;
};
}  // namespace

TEST_F(UIAlertControllerTest, TappingAnActionDismissesThenRunsItsHandlerOnce) {
  auto alert = UIAlertController::alertControllerWithTitle("Delete?", "This cannot be undone.", UIAlertControllerStyle::Alert);
  alert->addAction(action("Cancel", UIAlertActionStyle::Cancel));
  alert->addAction(action("Delete", UIAlertActionStyle::Destructive));
  alert->addAction(action("Second cancel", UIAlertActionStyle::Cancel));  // dropped: one cancel at most
  EXPECT_EQ(alert->actions().size(), 2u);
  root->presentViewController(alert, true);
  advance(0.3);
  EXPECT_TRUE(root->view()->window());  // the presenter stays on screen under the alert
  // The position is taken while the alert is up, because the second tap below needs it after
  // dismissal has begun.
  auto card = screen().locate("Delete");
  ASSERT_TRUE(card);
  // On a 390-wide screen the 270-wide card starts at 60, so its right half begins at 195.
  EXPECT_GT(card->first, 195);  // cancel on the left, the other action on the right
  EXPECT_TRUE(screen().tapTitle("Delete"));
  screen().tap(*card);  // a second tap while it goes away does nothing more
  // The dismissal is still running, so the handler must not have been called yet.
  EXPECT_TRUE(handled.empty());
  advance(0.3);
  EXPECT_EQ(handled, std::vector<std::string>{"Delete"});
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_FALSE(screen().locate("Delete"));
}

TEST_F(UIAlertControllerTest, TextFieldsTakeTyping) {
  auto alert = UIAlertController::alertControllerWithTitle("Name", std::nullopt, UIAlertControllerStyle::Alert);
  alert->addTextFieldWithConfigurationHandler([](UITextField& f) { f.setPlaceholder("Your name"); });
  std::string typed;
  // The alert is captured by reference: a shared_ptr copy would make the alert own an action that
  // owns the alert.
  alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Default,
                                                  [&](UIAlertAction&) { typed = alert->textFields()[0]->text(); }));
  root->presentViewController(alert, false);
  runUntilIdle();
  // The empty field is found by its placeholder, and the tap gives it the focus that typing needs.
  ASSERT_TRUE(screen().tapTitle("Your name"));
  Device::current().keyboard().type("Ada");
  ASSERT_TRUE(screen().tapTitle("OK"));
  advance(0.3);
  EXPECT_EQ(typed, "Ada");
  auto sheet = UIAlertController::alertControllerWithTitle("Pick", std::nullopt, UIAlertControllerStyle::ActionSheet);
  // The null handler is never reached, as a sheet turns the field away first.
  sheet->addTextFieldWithConfigurationHandler(nullptr);
  EXPECT_TRUE(sheet->textFields().empty());
}

TEST_F(UIAlertControllerTest, ActionSheetCancelsOnATapOutside) {
  auto sheet = UIAlertController::alertControllerWithTitle(std::nullopt, "Share to", UIAlertControllerStyle::ActionSheet);
  sheet->addAction(action("Friends", UIAlertActionStyle::Default));
  sheet->addAction(action("Cancel", UIAlertActionStyle::Cancel));
  root->presentViewController(sheet, false);
  runUntilIdle();
  auto cancel = screen().locate("Cancel"), friends = screen().locate("Friends");
  ASSERT_TRUE(cancel && friends);
  EXPECT_GT(cancel->second, friends->second);  // cancel apart, at the bottom
  EXPECT_GT(cancel->second, 700);
  // This point lies above both cards, so the tap goes through tapOutside to the cancel action.
  screen().tap({195, 100});
  advance(0.3);
  EXPECT_EQ(handled, std::vector<std::string>{"Cancel"});
}

TEST_F(UIAlertControllerTest, ActionSheetIsAPopoverAtItsSourceOnATablet) {
  // The profile is switched before the window is made, so that the screen bounds and the popover
  // choice both follow the tablet.
  Device::current().setProfile(DeviceProfile::tablet());
  auto w = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
  auto presenter = std::make_shared<UIViewController>();
  w->setRootViewController(presenter);
  w->makeKeyAndVisible();
  auto anchor = std::make_shared<UIView>(CGRectMake(600, 100, 100, 40));
  presenter->view()->addSubview(anchor);
  auto sheet = UIAlertController::alertControllerWithTitle("Options", std::nullopt, UIAlertControllerStyle::ActionSheet);
  sheet->addAction(action("Copy", UIAlertActionStyle::Default));
  sheet->addAction(action("Cancel", UIAlertActionStyle::Cancel));
  sheet->popoverPresentationController()->setSourceView(anchor);
  sheet->popoverPresentationController()->setSourceRect(anchor->bounds());
  presenter->presentViewController(sheet, false);
  runUntilIdle();
  auto copy = screen().locate("Copy");
  ASSERT_TRUE(copy);
  // The anchor spans x 600 to 700, so its middle is 650. Its lower edge is at 140 and the card
  // starts 8 below, at 148, which puts Copy under 140.
  EXPECT_NEAR(copy->first, 650, 1);  // under the source, in its middle
  EXPECT_GT(copy->second, 140);
  EXPECT_LT(copy->second, 300);
  // The card spans x 498 to 802, so a tap at 100 is well to its left.
  screen().tap({100, 900});  // outside the popover: cancel
  advance(0.3);
  EXPECT_EQ(handled, std::vector<std::string>{"Cancel"});
}
