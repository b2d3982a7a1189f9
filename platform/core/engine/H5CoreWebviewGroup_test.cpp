// Window groups: the first selection, members loading when first shown, selection changes.
#include "platform/core/engine/H5CoreWebviewGroup.h"

#include <gtest/gtest.h>

#include <any>

#include "platform/core/engine/H5CoreWebviewCreateOptins.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIView.h"

namespace {
// Runs an engine without features and collects the payload of each selection notification in
// changes, in the order posted.
class H5CoreWebviewGroupTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    ASSERT_TRUE(startEngineWithFeatures(nlohmann::json::object()));
    NSNotificationCenter::defaultCenter().addObserver(this, H5CoreWebviewGroupSelectchanged, [this](const NSNotification& n) {
      changes.push_back(std::any_cast<nlohmann::json>(n.userInfo));
    });
  }
  void TearDown() override {
    // The observer's block captures this test, so it is removed before the engine is torn down.
    NSNotificationCenter::defaultCenter().removeObserver(this);
    PluginEngineFixture::TearDown();
  }
  // A window made not to load at once.
  std::shared_ptr<QLRCoreAppFrame> member(const std::string& id) {
    H5CoreWebviewCreateOptins options;
    options.UUID = id;
    options.immediatelyLoad = false;
    return app()->createWebview("https://a.test/" + id, options);
  }

  std::vector<nlohmann::json> changes;
};

TEST_F(H5CoreWebviewGroupTest, TheFirstSelectionComesFromTheOptionsWhenInRange) {
  auto a = member("a"), b = member("b");
  // The null entry does not count, so index 1 is b, the last of two members.
  EXPECT_EQ(H5CoreWebviewGroup("g", {{"selected", 1}}, {a, nullptr, b}).selectIndex(), 1);
  // Index 2 is one past the end of two members and falls back to 0.
  EXPECT_EQ(H5CoreWebviewGroup("g", {{"selected", 2}}, {a, b}).selectIndex(), 0);
  // Options that are not an object are replaced by an empty one.
  EXPECT_EQ(H5CoreWebviewGroup("g", "no options", {a, b}).selectIndex(), 0);
  EXPECT_EQ(H5CoreWebviewGroup("g", nullptr, {a, nullptr, b}).subWebviews().size(), 2u);
}

TEST_F(H5CoreWebviewGroupTest, MembersLoadOnlyWhenTheyAreFirstShown) {
  auto a = member("a"), b = member("b");
  auto parent = app()->openFrame("p");
  // Starts with b selected, so that the later change to a, made before the group has a parent, is
  // a real one.
  auto group = app()->appWindow().createWebviewGroup({{"selected", 1}}, "g", {a, b});
  EXPECT_EQ(a->pendingLoadURL(), "https://a.test/a");
  group->setSelectIndex(0);  // not shown yet: nothing loads
  EXPECT_FALSE(a->currenLocationHref());
  app()->appWindow().appendWebviewGroup("g", "p");
  // No window has this id; the parentID check below shows that the group stays in "p".
  app()->appWindow().appendWebviewGroup("g", "nobody");
  EXPECT_EQ(a->currenLocationHref(), "https://a.test/a");
  // The hidden member becomes a child window but keeps its load waiting until it is selected.
  EXPECT_FALSE(b->currenLocationHref());
  EXPECT_EQ(b->parent(), "p");
  EXPECT_TRUE(b->view()->isHidden());
  EXPECT_EQ(group->parentID(), "p");
  group->setSelectIndex(1);
  EXPECT_EQ(b->currenLocationHref(), "https://a.test/b");
  EXPECT_TRUE(a->view()->isHidden());
  EXPECT_FALSE(b->view()->isHidden());
  // Switching only hides and shows: both members stay children of the parent.
  EXPECT_EQ(parent->allSubNViews().size(), 2u);
}

TEST_F(H5CoreWebviewGroupTest, OnlyARealChangeOfSelectionIsTold) {
  auto group = app()->appWindow().createWebviewGroup(nullptr, "g", {member("a"), member("b")});
  // Index 0 is already selected, -1 and 2 are out of range, 1 is a change and the second 1 repeats
  // it, which leaves one notification. The group has no parent here, so a change is told even
  // while it is not shown.
  for (int64_t index : {0, -1, 2, 1, 1}) group->setSelectIndex(index);
  EXPECT_EQ(changes, (std::vector<nlohmann::json>{{{"id", "g"}, {"page", 1}}}));
  EXPECT_EQ(app()->appWindow().getWebviewGroupByID("g"), group);
  EXPECT_FALSE(app()->appWindow().getWebviewGroupByID("other"));
}
}  // namespace
