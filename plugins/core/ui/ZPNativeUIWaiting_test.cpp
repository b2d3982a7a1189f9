/*
 * Opens waiting views from pages p1 and p2 and checks who gets answered, how often, and when the
 * view leaves the screen. Views are closed by a page call, by the shared notification, by a tap or
 * by the page itself closing. The answers recorded for each callback id are the main evidence, so
 * most tests give each view its own id.
 */
#include <gtest/gtest.h>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/widgets/QLRUIWaitingView.h"
#include "platform/device/Device.h"
#include "platform/ui/UIWindow.h"
#include "plugins/core/ui/NativeUIFixture.h"
#include "plugins/core/ui/ZPNativeUI.h"

using json = nlohmann::json;

namespace {
class ZPNativeUIWaitingTest : public NativeUIFixture {
 protected:
  // Slot 0 is built from the page name, so "p1" opens a view with the id "view-p1". The default
  // options argument is a null JSON value and is sent as an empty object.
  std::shared_ptr<QLRUIWaitingView> open(const std::string& page, const std::string& cb, const json& options = {}) {
    callFrom(page, "WaitingView", json{"view-" + page, {"Loading...", options.is_null() ? json::object() : options, cb}});
    return pluginOf(page)->waitingView();
  }
};
}  // namespace

TEST_F(ZPNativeUIWaitingTest, OneCloseWaitingClosesEveryPagesViewOnce) {
  auto first = open("p1", "w1");
  auto second = open("p2", "w2");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->superview(), window);
  EXPECT_EQ(second->superview(), window);
  EXPECT_EQ(first->UUID(), "view-p1");
  EXPECT_EQ(first->detailsLabelText(), "Loading...");
  EXPECT_EQ(first->callBackID(), "w1");

  // The post comes from p2 alone, yet p1's view must close and answer too.
  callFrom("p2", "closeWaiting", json::array());
  EXPECT_EQ(answersTo("w1"), std::vector<json>{json(0)});
  EXPECT_EQ(answersTo("w2"), std::vector<json>{json(0)});
  EXPECT_FALSE(first->superview());
  EXPECT_FALSE(second->superview());
  EXPECT_FALSE(pluginOf("p1")->waitingView());

  // Nothing is open any more, so these closes must leave each callback at one answer.
  callFrom("p1", "WaitingView_close", json::array());
  callFrom("p1", "closeWaiting", json::array());
  EXPECT_EQ(answersTo("w1").size(), 1u);
  EXPECT_EQ(answersTo("w2").size(), 1u);
}

TEST_F(ZPNativeUIWaitingTest, ASecondWaitingViewIsIgnoredAndTheTitleChanges) {
  auto view = open("p1", "w1");
  ASSERT_TRUE(view);
  callFrom("p1", "WaitingView", json{"other", {"Second", json::object(), "w2"}});
  EXPECT_EQ(pluginOf("p1")->waitingView(), view);
  call("WaitingView_setTitle", json{nullptr, {"Half way"}});
  EXPECT_EQ(view->detailsLabelText(), "Half way");
  // A title that is not text leaves the old one in place.
  call("WaitingView_setTitle", json{nullptr, {5}});
  EXPECT_EQ(view->detailsLabelText(), "Half way");
  call("WaitingView_close", json::array());
  EXPECT_EQ(answersTo("w1"), std::vector<json>{json(0)});
  EXPECT_TRUE(answersTo("w2").empty());
}

TEST_F(ZPNativeUIWaitingTest, OptionsShapeTheViewAndPadlockTapsItAway) {
  auto view = open("p1", "w1", {{"padlock", true}, {"modal", false}, {"width", "50%"}, {"height", 120},
                                {"background", "#00ff00"}});
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->padlock());
  EXPECT_FALSE(view->isModal());
  // A percentage is taken of the window's width, while the plain 120 is used as it is.
  EXPECT_EQ(view->box()->frame().size.width, window->bounds().size.width / 2);
  EXPECT_EQ(view->box()->frame().size.height, 120);
  EXPECT_EQ(view->box()->backgroundColor(), UIColor::greenColor());
  const auto box = view->box()->frame();
  // No page call closes this view: the tap hides it, and the plugin answers when it is told.
  Device::current().touchscreen().tap({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
  advance(0.5);
  EXPECT_EQ(answersTo("w1"), std::vector<json>{json(0)});
  EXPECT_FALSE(view->superview());
  EXPECT_FALSE(plugin()->waitingView());
}

TEST_F(ZPNativeUIWaitingTest, AViewWithoutPadlockStaysThroughTaps) {
  auto view = open("p1", "w1");
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->isModal());
  Device::current().touchscreen().tap({20, 200});
  advance(0.5);
  EXPECT_TRUE(view->superview());
  EXPECT_TRUE(answers().empty());
}

TEST_F(ZPNativeUIWaitingTest, AClosedPageTakesItsViewDownUnanswered) {
  auto view = open("p2", "w2");
  ASSERT_TRUE(view);
  app()->closeFrame("p2");
  runUntilIdle();
  EXPECT_FALSE(view->superview());
  // A later close from another page must not revive the closed page's callback.
  callFrom("p1", "closeWaiting", json::array());
  EXPECT_TRUE(answers().empty());
}

TEST_F(ZPNativeUIWaitingTest, NeedLayoutCoversTheAppWindowAgain) {
  auto view = open("p1", "w1");
  ASSERT_TRUE(view);
  // The frame is shrunk by hand first, so the check can pass only if the layout call restores it.
  view->setFrame(CGRectMake(0, 0, 10, 10));
  plugin()->onNeedLayout();
  EXPECT_EQ(view->frame(), window->bounds());
}
