// What a window holds over its page: native views and child windows by key, the title bar,
// the refresh header and the bounce.
#include <gtest/gtest.h>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/nview/QLRNView.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIView.h"

using json = nlohmann::json;

namespace {
// Opens one window, "w", of 200 by 400 points at the origin for the tests to share, so the
// rectangles they expect can be worked out by hand.
class QLRCoreAppFrameNViewsTest : public PluginEngineFixture {
 protected:
  // The engine has to be running before app() can open a window; the assertion stops SetUp before
  // that call when the start fails.
  void SetUp() override {
    PluginEngineFixture::SetUp();
    ASSERT_TRUE(startEngineWithFeatures(json::object()));
    frame = app()->openFrame("w");
    frame->view()->setFrame(CGRectMake(0, 0, 200, 400));
  }
  std::shared_ptr<QLRNView> nview(json options) {
    auto view = std::make_shared<QLRNView>();
    view->initWithOptions(options);
    return view;
  }

  std::shared_ptr<QLRCoreAppFrame> frame;
};

TEST_F(QLRCoreAppFrameNViewsTest, ViewsArePlacedByKeyAndLaidOutByTheirOptions) {
  auto first = nview({{"top", "10px"}, {"height", "25%"}});
  auto second = nview(json());
  frame->appendNView(first, "k");
  EXPECT_EQ(first->parent(), "w");
  // The height is 25% of the window's 400, so 100; with no left or width given the view starts at
  // 0 and spans the full 200.
  EXPECT_EQ(first->frame(), CGRectMake(0, 10, 200, 100));
  frame->appendNView(second, "k");  // the key's earlier view leaves
  EXPECT_FALSE(first->superview());
  EXPECT_FALSE(first->parent());
  EXPECT_EQ(second->frame(), CGRectMake(0, 0, 200, 400));
  EXPECT_EQ(frame->allSubNViews(), (std::vector<std::shared_ptr<UIView>>{second}));

  // The view that was pushed out comes back under a new key and still carries its own options.
  frame->appendNView(first, "j");
  second->setViewName("named");
  // An entry finds its view by view name or by key: "named" reaches the view stored under "k", and
  // "j" reaches the other. Options an entry leaves out keep their values, so the first view's
  // height stays 100. The bare 5 is no object and is passed over.
  frame->updateSubNViews(json::array({{{"id", "named"}, {"left", 20}, {"width", 30}}, {{"id", "j"}, {"top", 0}}, 5}));
  EXPECT_EQ(second->frame(), CGRectMake(20, 0, 30, 400));
  EXPECT_EQ(first->frame(), CGRectMake(0, 0, 200, 100));

  EXPECT_FALSE(frame->removedNViewById("none"));
  frame->removedNView(std::static_pointer_cast<UIView>(second));
  EXPECT_TRUE(frame->removedNViewById("j"));
  EXPECT_TRUE(frame->allSubNViews().empty());
  EXPECT_TRUE(frame->view()->subviews().empty());
}

TEST_F(QLRCoreAppFrameNViewsTest, ChildWindowsKnowTheirParentUntilTheyLeave) {
  auto child = app()->openFrame("c");
  // The options are set before the window is appended, and its top of 100 is applied when it takes
  // its place.
  child->setOptions({{"top", 100}});
  frame->appendNView(child, "c");
  EXPECT_EQ(child->parent(), "w");
  EXPECT_EQ(child->view()->superview(), frame->view());
  EXPECT_DOUBLE_EQ(child->view()->frame().origin.y, 100);
  frame->appendNView(frame, "self");  // a window is not its own child
  EXPECT_EQ(frame->allSubNViews().size(), 1u);
  child->appendNView(frame, "up");  // nor the child of a window it holds
  EXPECT_FALSE(frame->parent());
  EXPECT_TRUE(child->allSubNViews().empty());
  // Leaving undoes both sides of the link: the child's parent and superview, and the parent's
  // list.
  frame->removedNView(child);
  EXPECT_FALSE(child->parent());
  EXPECT_FALSE(child->view()->superview());
  EXPECT_TRUE(frame->allSubNViews().empty());
}

TEST_F(QLRCoreAppFrameNViewsTest, TitleBarButtonsTakeEitherParameterShape) {
  frame->setTitleNViewButtonBadge(json::array({"w", json::array({2, "new"})}));
  frame->setTitleNViewButtonBadge(json::array({"w", json::array({{{"index", 0}, {"text", 3}}})}));  // no text: ""
  frame->setTitleNViewButtonStyle(json::array({"w", json::array({{{"index", 0}, {"background", "#000"}}})}));
  // An index below 0 is dropped before any entry is made, which is why the state below has neither
  // a "-1" button nor a red dot.
  frame->showTitleNViewButtonRedDot(json::array({"w", json::array({-1})}));
  frame->setTitleNViewSearchInputText(json::array({"w", json::array({42})}));  // no text: unchanged
  // The whole state is compared, so a stray key fails the test as well as a missing one.
  EXPECT_EQ(frame->titleNViewState(), json::parse(R"({"searchInput": {"text": "", "focus": false},
      "buttons": {"0": {"badge": "", "style": {"background": "#000"}}, "2": {"badge": "new"}}})"));
}

TEST_F(QLRCoreAppFrameNViewsTest, ARefreshStartsOncePerPullPastTheRange) {
  int refreshes = 0;
  // The observer holds a reference to the local counter, so it must be removed before the test
  // returns. Only posts whose object is this window count.
  NSNotificationCenter::defaultCenter().addObserver(this, QLRCoreAppFrameRefreshTableHeaderEndNotificationKey,
                                                    [&](const NSNotification& n) { refreshes += n.object == frame; });
  frame->releaseRefreshHeader(500);  // no header
  frame->setPullToRefresh({{"support", true}, {"height", 80}});
  // No range is given, so the height of 80 serves: 79 falls short, and exactly 80 is enough.
  frame->releaseRefreshHeader(79);
  frame->releaseRefreshHeader(80);
  frame->releaseRefreshHeader(300);  // already refreshing
  EXPECT_EQ(refreshes, 1);
  frame->endPullToRefresh(nullptr);
  // A support of 1 counts as true, and the range of 30 now takes precedence over the height.
  frame->setPullToRefresh({{"support", 1}, {"height", 80}, {"range", 30}});
  frame->releaseRefreshHeader(30);
  EXPECT_EQ(refreshes, 2);
  // Withdrawing support ends the running refresh without endPullToRefresh, and the begin that
  // follows posts nothing.
  frame->setPullToRefresh({{"support", false}});
  EXPECT_FALSE(frame->isRefreshing());
  frame->beginPullToRefresh(nullptr);
  EXPECT_EQ(refreshes, 2);
  NSNotificationCenter::defaultCenter().removeObserver(this);
}
}  // namespace
