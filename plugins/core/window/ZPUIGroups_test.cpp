// The title bar's pass-through actions, pull-to-refresh, bounce and window groups.
#include "plugins/core/window/ZPUI.h"

#include <gtest/gtest.h>

#include <any>

#include <nlohmann/json.hpp>

#include "platform/core/engine/H5CoreWebviewGroup.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/HostRunner.h"
#include "plugins/core/window/WindowPluginFixture.h"
#include "platform/ui/UIView.h"

using json = nlohmann::json;

namespace {
// Starts the windows before each test, so the tests can use the plugin through ui and rely on the
// page p1 being there.
class ZPUIGroupsTest : public WindowPluginFixture {
 protected:
  void SetUp() override {
    WindowPluginFixture::SetUp();
    startWindows();
  }
  // The callback ids answered since the last call, each with its result.
  std::vector<std::pair<std::string, json>> takeAnswers() {
    // Queued answers must be delivered before they are read. Clearing them afterwards makes each
    // call return only what is new, so a test can also assert that a step answered nothing.
    runUntilIdle();
    std::vector<std::pair<std::string, json>> out;
    for (const auto& a : answers()) out.emplace_back(a.callbackId, json::parse(a.resultJSON));
    clearAnswers();
    return out;
  }
};

// The answer expected at a refresh end: an OK result that leaves the callback in place for the
// next one.
const json kKeptOK = {{"status", 1}, {"message", nullptr}, {"keepCallback", true}};

TEST_F(ZPUIGroupsTest, TitleBarActionsPassTheArgumentsToTheWindow) {
  auto w = open("w1");
  ui->JSWindow_setTitleNViewSearchInputText(json::array({"w1", json::array({"caf\u00e9"})}));
  ui->JSWindow_setTitleNViewSearchInputFocus(json::array({"w1", json::array({1})}));
  // The synchronous query returns JSON text, so the string comes back inside quotes. An unknown
  // window gives no value at all, not the text null.
  EXPECT_EQ(ui->JSWindow_Sync_getTitleNViewSearchInputText(json::array({"w1"})), "\"caf\u00e9\"");
  EXPECT_EQ(ui->JSWindow_Sync_getTitleNViewSearchInputText(json::array({"nobody"})), std::nullopt);
  EXPECT_EQ(w->titleNViewState()["searchInput"]["focus"], true);

  // Badge and red dot take one object holding the index, while the style action takes the index
  // and the style as two parameters. The window's state keys buttons by the index as text, hence
  // "0" and "1" below.
  ui->JSWindow_setTitleNViewButtonBadge(json::array({"w1", json::array({{{"index", 0}, {"text", "9"}}})}));
  ui->JSWindow_showTitleNViewButtonRedDot(json::array({"w1", json::array({{{"index", 1}}})}));
  ui->JSWindow_setTitleNViewButtonStyle(json::array({"w1", json::array({1, {{"color", "#FF0000"}}})}));
  EXPECT_EQ(w->titleNViewState()["buttons"], json::parse(R"({"0": {"badge": "9"},
      "1": {"redDot": true, "style": {"color": "#FF0000"}}})"));
  ui->JSWindow_removeTitleNViewButtonBadge(json::array({"w1", json::array({{{"index", 0}}})}));
  ui->JSWindow_hideTitleNViewButtonRedDot(json::array({"w1", json::array({{{"index", 1}}})}));
  // Taken after the removals and before the unknown step, so it serves both checks: the step
  // changes nothing, and a removed badge leaves an empty button while a hidden red dot stays as
  // false.
  const json before = w->titleNViewState();
  ui->titleNViewButtonCom(json::array({"w1", json::array({{{"index", 1}, {"text", "x"}}})}), 6);  // no such step
  EXPECT_EQ(w->titleNViewState(), before);
  EXPECT_EQ(before["buttons"], json::parse(R"({"0": {}, "1": {"redDot": false, "style": {"color": "#FF0000"}}})"));
}

// The second call for w1 replaces both the callback and the range, which becomes 80. A release at
// 60 stays below it and starts nothing; one at 90 passes it and answers "second". "other" belongs
// to w2 and must not appear, since callbacks are kept by window id.
TEST_F(ZPUIGroupsTest, OnlyTheLatestRefreshCallbackIsAnsweredAtEveryRefreshEnd) {
  auto w = open("w1");
  open("w2");
  ui->JSWindow_setPullToRefresh(json::array({"w1", json::array({{{"support", true}}, "first"})}));
  ui->JSWindow_setPullToRefresh(json::array({"w1", json::array({{{"support", true}, {"range", 80}}, "second"})}));
  ui->JSWindow_setPullToRefresh(json::array({"w2", json::array({{{"support", true}}, "other"})}));
  w->releaseRefreshHeader(60);  // not pulled far enough
  EXPECT_TRUE(takeAnswers().empty());
  w->releaseRefreshHeader(90);
  EXPECT_EQ(takeAnswers(), (std::vector<std::pair<std::string, json>>{{"second", kKeptOK}}));
  // The release at 90 left the window refreshing, so this begin has no effect and gives no second
  // answer. Only after the end below does a new begin count.
  ui->JSWindow_beginPullToRefresh(json::array({"w1"}));  // still refreshing
  EXPECT_TRUE(takeAnswers().empty());
  ui->JSWindow_endPullToRefresh(json::array({"w1"}));
  EXPECT_FALSE(w->isRefreshing());
  ui->JSWindow_beginPullToRefresh(json::array({"w1"}));
  EXPECT_EQ(takeAnswers(), (std::vector<std::pair<std::string, json>>{{"second", kKeptOK}}));
}

// No callback id means the plugin creates neither table nor observer, yet the options still have
// to reach the frame.
TEST_F(ZPUIGroupsTest, PullToRefreshWithoutACallbackStillSetsTheHeader) {
  auto w = open("w1");
  ui->JSWindow_setPullToRefresh(json::array({"w1", json::array({{{"support", true}, {"height", "50px"}}})}));
  EXPECT_EQ(w->pullToRefreshOptions(), json({{"support", true}, {"height", "50px"}}));
  ui->JSWindow_beginPullToRefresh(json::array({"w1"}));
  EXPECT_TRUE(w->isRefreshing());
  EXPECT_TRUE(takeAnswers().empty());
  // A string is not an options object, so the plugin passes null. The frame then holds empty
  // options and drops the refresh that was running.
  ui->JSWindow_setPullToRefresh(json::array({"w1", json::array({"no options"})}));
  EXPECT_EQ(w->pullToRefreshOptions(), json::object());
  EXPECT_FALSE(w->isRefreshing());
}

// Builds a loop on purpose: m1 is a member of g1, w1 is placed in m1, and then g1 is to be placed
// in w1. Accepting that would put m1 inside its own descendant, so the last append must leave the
// view tree as it was.
TEST_F(ZPUIGroupsTest, AGroupIsNotPlacedInsideItsOwnMember) {
  auto w1 = open("w1");
  ui->JSWindow_createGroup(json::array({"g1", json::array({json::array({json::array({"m1", json::array()})})})}));
  auto m1 = app()->frameWithId("m1");
  ui->JSWindow_append(json::array({"m1", json::array({"window", "w1"})}));
  ASSERT_EQ(w1->parent(), "m1");
  ui->JSWindow_append(json::array({"w1", json::array({"WebviewGroup", "g1"})}));
  EXPECT_FALSE(m1->parent());
  EXPECT_TRUE(w1->allSubNViews().empty());
  EXPECT_EQ(w1->view()->superview(), m1->view());
}

// Both apps post to the same default notification centre, so the plugin's observer also hears the
// stranger's refresh end. The ids are equal, which leaves the comparison of apps as the only thing
// that tells the windows apart.
TEST_F(ZPUIGroupsTest, RefreshEndsOfAnotherAppsWindowOfTheSameIdAreNotAnswered) {
  auto w = open("w1");
  ui->JSWindow_setPullToRefresh(json::array({"w1", json::array({{{"support", true}}, "cb"})}));
  auto other = std::make_shared<QLRCoreApp>(QLRCoreAppInfo{"other", "Other", sandbox.path(), "", "", "", {}},
                                            std::map<std::string, QLRFeatureInfo>{}, json::object());
  auto stranger = other->openFrame("w1");
  stranger->setPullToRefresh({{"support", true}});
  stranger->beginPullToRefresh(nullptr);
  EXPECT_TRUE(takeAnswers().empty());
  // Shows that the observer still works, so the silence above came from the app check and not from
  // a lost registration.
  w->beginPullToRefresh(nullptr);
  EXPECT_EQ(takeAnswers(), (std::vector<std::pair<std::string, json>>{{"cb", kKeptOK}}));
}

TEST_F(ZPUIGroupsTest, AClosedPageHearsNoMoreRefreshEnds) {
  auto w = open("w1");
  ui->JSWindow_setPullToRefresh(json::array({"w1", json::array({{{"support", true}}, "cb"})}));
  // The test's own reference has to go before the page is closed; otherwise it would keep the
  // plugin alive and the observer's weak reference could still be locked.
  ui.reset();
  app()->closeFrame("p1");
  runUntilIdle();
  w->beginPullToRefresh(nullptr);
  EXPECT_TRUE(takeAnswers().empty());
}

// Options that are not an object clear the earlier ones. The reset for "nobody" finds no window,
// so just one reset is counted at the end.
TEST_F(ZPUIGroupsTest, BounceOptionsAndReset) {
  auto w = open("w1");
  ui->JSWindow_setBounce(json::array({"w1", json::array({{{"position", {{"top", "100px"}}}}})}));
  EXPECT_EQ(w->bounceOptions(), json({{"position", {{"top", "100px"}}}}));
  ui->JSWindow_setBounce(json::array({"w1", json::array({"none"})}));  // anything else counts as none
  EXPECT_EQ(w->bounceOptions(), json::object());
  ui->JSWindow_resetBounce(json::array({"w1"}));
  ui->JSWindow_resetBounce(json::array({"nobody"}));
  EXPECT_EQ(w->TEST_bounceResets(), 1);
}

TEST_F(ZPUIGroupsTest, GroupMembersLoadWhenShownAndSelectionChangesAreTold) {
  std::vector<json> changes;
  // Collects the user info of each selection change. The handler captures a local by reference, so
  // the observer is removed at the end of the test, before that local goes away.
  NSNotificationCenter::defaultCenter().addObserver(this, H5CoreWebviewGroupSelectchanged, [&](const NSNotification& n) {
    changes.push_back(std::any_cast<json>(n.userInfo));
  });
  // Of the four list elements two become members: m1 with a URL, and m2 although its second slot
  // is no array. The plain string and the one-slot m3 are passed over.
  ui->JSWindow_createGroup(json::array(
      {"g1", json::array({json::array({json::array({"m1", json::array({"https://a.test/1.html", json::object()})}),
                                       json::array({"m2", "no array"}), "no window", json::array({"m3"})}),
                          {{"selected", 0}}, "gcb"})}));
  auto group = app()->appWindow().getWebviewGroupByID("g1");
  ASSERT_TRUE(group);
  ASSERT_EQ(group->subWebviews().size(), 2u);  // m2 still makes a window; m3 has one slot only
  auto m1 = app()->frameWithId("m1");
  auto m2 = app()->frameWithId("m2");
  // Creating the group only records the address: m1 has a pending URL but no current location yet.
  EXPECT_EQ(m1->pendingLoadURL(), "https://a.test/1.html");
  EXPECT_FALSE(m1->currenLocationHref());
  EXPECT_FALSE(m2->pendingLoadURL());
  EXPECT_EQ(app()->frameWithId("p1")->callBackHash().at("g1"), "gcb");

  // Placing the group shows the selected member, index 0. That is when m1 loads and joins the
  // page's view, while m2 stays hidden.
  ui->JSWindow_append(json::array({"p1", json::array({"WebviewGroup", "g1"})}));
  EXPECT_EQ(m1->currenLocationHref(), "https://a.test/1.html");
  EXPECT_EQ(m1->view()->superview(), app()->frameWithId("p1")->view());
  EXPECT_TRUE(m2->view()->isHidden());

  // None of these may report a change: -1 is refused by the action, 0 is already selected and 7
  // lies beyond the two members.
  for (const json& index : {json(-1), json("x"), json(nullptr), json(0), json(7)})
    ui->JSWindow_setSelectIndex(json::array({"g1", json::array({index})}));
  EXPECT_TRUE(changes.empty());
  ui->JSWindow_setSelectIndex(json::array({"g1", json::array({1})}));
  EXPECT_EQ(group->selectIndex(), 1);
  EXPECT_TRUE(m1->view()->isHidden());
  EXPECT_FALSE(m2->view()->isHidden());
  EXPECT_EQ(changes, (std::vector<json>{{{"id", "g1"}, {"page", 1}}}));

  // The same id with an empty list replaces the group. The test still holds the old object, so the
  // two can be compared, and the page's callback entry must be gone.
  ui->JSWindow_createGroup(json::array({"g1", json::array({json::array(), nullptr})}));  // no callback id
  EXPECT_FALSE(app()->frameWithId("p1")->callBackHash().count("g1"));
  EXPECT_NE(app()->appWindow().getWebviewGroupByID("g1"), group);
  NSNotificationCenter::defaultCenter().removeObserver(this);
}
}  // namespace
