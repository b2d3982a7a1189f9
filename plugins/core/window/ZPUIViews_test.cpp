// Native views in windows: views made from the feature list's view types, placing them,
// looking them up, drags and window animations.
#include "plugins/core/window/ZPUI.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/nview/QLRNView.h"
#include "platform/core/nview/ZPNativeView.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/window/WindowPluginFixture.h"
#include "platform/ui/UIView.h"

using json = nlohmann::json;

namespace {
// A feature that owns native views of its own and hands them out by id.
class ZPUITestViewOwner : public ZPPlugin {
 public:
  // Only the id "owned" gets a view; any other id gets null, which the append tests use for an id
  // the feature does not know.
  std::shared_ptr<UIView> __getNativeViewById(const std::string& uuid) {
    return uuid == "owned" ? owned() : nullptr;
  }
  // The view is static because the tests cannot reach the instance made from the class table. The
  // reference lets SetUp fill it and TearDown empty it.
  static std::shared_ptr<UIView>& owned() {
    static std::shared_ptr<UIView> view;
    return view;
  }
};

// A view that takes the core's drag steps itself.
class DragTarget : public UIView {
 public:
  // Keeps, for each step, whether the view handed over was this very object, together with the
  // action number, so that a test can compare both at once.
  void drag_view(const std::shared_ptr<NSObject>& view, int64_t action) {
    steps.push_back({view.get() == this, action});
  }
  std::vector<std::pair<bool, int64_t>> steps;
};

class ZPUIViewsTest : public WindowPluginFixture {
 protected:
  // Both classes enter the class table before startWindows runs on the viewtypes data, so their
  // names can already be resolved when the app starts.
  void SetUp() override {
    WindowPluginFixture::SetUp();
    ClassTable::shared().add<ZPUITestViewOwner>("ZPUITestViewOwner", "ZPPlugin")
        .method("__getNativeViewById:", &ZPUITestViewOwner::__getNativeViewById);
    ClassTable::shared().add<DragTarget>("ZPUITestDragTarget", "UIView").method("drag_view:doAction:", &DragTarget::drag_view);
    ZPUITestViewOwner::owned() = std::make_shared<UIView>();
    startWindows(VEXO_WINDOW_TESTDATA "/viewtypes");
  }
  // The static would otherwise keep the view alive into the next test, so it is dropped before the
  // base fixture takes the app down.
  void TearDown() override {
    ZPUITestViewOwner::owned().reset();
    WindowPluginFixture::TearDown();
  }
  // Asks on behalf of page p1. A call without an answer becomes nullopt and not a parse error, so
  // EXPECT_FALSE(find(id)) reads as "not found".
  std::optional<json> find(const std::string& id) {
    auto text = ui->JSWindow_findViewById(json::array({"p1", json::array({id})}));
    if (!text) return std::nullopt;
    return json::parse(*text);
  }
  // Sends a harmless style call to the view id and returns whether anything took it. This catches
  // a view that lookup does not show but that still receives calls.
  bool viewMethodServed(const std::string& viewId) {
    return ui->execMethod(ZPMethod{json::array({"Box", "setStyle", json::array({viewId, json::object()})}), "p1"});
  }
  QLRCoreAppWindow& window() { return app()->appWindow(); }
};

TEST_F(ZPUIViewsTest, CreateViewMakesOnlyNativeViewsOfTheFeatureListsTypes) {
  // Slot 0 is not needed here. Slot 1 holds the type, the view's id, its options and a callback
  // id.
  ui->JSWindow_createView(json::array({nullptr, json::array({"box", "v1", {{"id", "n1"}, {"top", 10}}, "cb"})}));
  auto v1 = find("v1");
  ASSERT_TRUE(v1);
  // The type comes back as identity, the id as uuid and the options unchanged as option. The
  // callback id is not part of the answer.
  EXPECT_EQ(*v1, json({{"identity", "box"}, {"uuid", "v1"}, {"option", {{"id", "n1"}, {"top", 10}}}}));

  const json rejected[] = {
      json::array({nullptr, json::array({"controller", "v2", json::object()})}),  // not a native view
      json::array({nullptr, json::array({"gone", "v3"})}),                       // no such class
      json::array({nullptr, json::array({"unknown", "v4"})}),                    // not in the list
      json::array({nullptr, json::array({7, "v5"})}),                            // a type that is no text
      json::array({nullptr}),                                                    // one slot
  };
  for (const auto& args : rejected) {
    SCOPED_TRACE(args.dump());
    ui->JSWindow_createView(args);
  }
  // A refused type must leave nothing behind, neither in the lookup nor as a receiver of calls.
  // The one-slot case carries no id, so there is nothing to ask for.
  for (const char* id : {"v2", "v3", "v4", "v5"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(find(id));
    EXPECT_FALSE(viewMethodServed(id));
  }
}

TEST_F(ZPUIViewsTest, FindViewByIdLeavesOutWhatAViewLacksAndAnswersWindows) {
  ui->JSWindow_createView(json::array({nullptr, json::array({"box", "bare"})}));
  // Without options the option key is missing altogether; it is not null or an empty object.
  EXPECT_EQ(find("bare"), json({{"identity", "box"}, {"uuid", "bare"}}));
  // A window is found through the same call, but it has no identity, since it was not made from a
  // view type.
  open("w1", {{"top", "5px"}});
  EXPECT_EQ(find("w1"), json({{"uuid", "w1"}, {"option", {{"top", "5px"}}}}));
  EXPECT_FALSE(find("nobody"));
  EXPECT_FALSE(ui->JSWindow_findViewById(json::array({"p1"})));  // fewer than two slots
  // Native pages get the answer through their synchronous entry.
  auto text = ui->NViewsyncExecMethod(
      ZPMethod{json::array({nullptr, nullptr, "JSWindow_findViewById:", json::array({"p1", json::array({"bare"})})}), "p1"});
  ASSERT_TRUE(text);
  EXPECT_EQ(json::parse(*text)["uuid"], "bare");
}

// The steps build on each other: v1 goes into w1, w2 becomes a child of w1 and is released, and
// later steps place what earlier ones freed. Reordering them changes what the refusals prove.
TEST_F(ZPUIViewsTest, AppendPlacesViewsAndWindowsThatSitNowhereElse) {
  auto w1 = open("w1");
  auto w2 = open("w2");
  auto w3 = open("w3");
  ui->JSWindow_createView(json::array({nullptr, json::array({"box", "v1", {{"left", 4}, {"width", 20}, {"height", 10}}})}));
  ui->JSWindow_append(json::array({"w1", json::array({"view", "v1"})}));
  ASSERT_EQ(w1->allSubNViews().size(), 1u);
  auto v1 = std::dynamic_pointer_cast<QLRNView>(w1->allSubNViews()[0]);
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->superview(), w1->view());
  EXPECT_EQ(v1->parent(), "w1");
  // The frame comes from the creation options: left 4 gives x 4 and width 20 gives width 20, with
  // nothing passed at append time.
  EXPECT_DOUBLE_EQ(v1->frame().origin.x, 4);
  EXPECT_DOUBLE_EQ(v1->frame().size.width, 20);

  ui->JSWindow_append(json::array({"w2", json::array({"view", "v1"})}));  // it sits in w1
  EXPECT_EQ(v1->superview(), w1->view());
  EXPECT_TRUE(w2->allSubNViews().empty());

  ui->JSWindow_append(json::array({"w1", json::array({"window", "w2"})}));
  EXPECT_EQ(w2->parent(), "w1");
  EXPECT_EQ(w2->view()->superview(), w1->view());
  ui->JSWindow_append(json::array({"w3", json::array({"window", "w2"})}));  // w2 has a parent
  EXPECT_EQ(w2->view()->superview(), w1->view());
  // A window goes neither into itself nor into a window it holds; it stays where it is.
  ui->JSWindow_show(json::array({"w1", json::array({"none", 0})}));
  ui->JSWindow_append(json::array({"w1", json::array({"window", "w1"})}));
  ui->JSWindow_append(json::array({"w2", json::array({"window", "w1"})}));
  // After both refused calls w1 must still sit directly in the content view. Had it been taken out
  // before the check, it would have vanished from the screen.
  EXPECT_EQ(w1->view()->superview(), window().contentView());
  EXPECT_FALSE(w1->parent());
  EXPECT_EQ(w2->allSubNViews().size(), 0u);

  // Removal clears both the parent id and the place in the view tree. The later append into w2
  // needs w2 only as a holder, not on screen.
  ui->JSWindow_removeFromParent(json::array({"w2"}));
  EXPECT_FALSE(w2->parent());
  EXPECT_FALSE(w2->view()->superview());
  // A window on screen without a parent leaves its place for the new one.
  ui->JSWindow_show(json::array({"w3", json::array({"none", 0})}));
  ui->JSWindow_append(json::array({"w1", json::array({"window", "w3"})}));
  EXPECT_EQ(w3->view()->superview(), w1->view());

  ui->JSWindow_removeNativeView(json::array({"w1", json::array({"v1"})}));  // the id is P1
  EXPECT_EQ(v1->superview(), w1->view());
  // The view id is read from the second parameter, so ["v1"] above removes nothing while [null,
  // "v1"] does.
  ui->JSWindow_removeNativeView(json::array({"w1", json::array({nullptr, "v1"})}));
  EXPECT_FALSE(v1->superview());
  // The view stays the page's: it can be placed again, and still serves its page's calls.
  EXPECT_TRUE(find("v1"));
  ui->JSWindow_append(json::array({"w2", json::array({"view", "v1"})}));
  EXPECT_EQ(v1->superview(), w2->view());
  // This call reads the id from the first parameter, unlike JSWindow_removeNativeView, and also
  // takes out a view.
  ui->JSWindow_remove(json::array({"w2", json::array({"v1"})}));
  EXPECT_FALSE(v1->superview());
}

TEST_F(ZPUIViewsTest, AppendNativeViewAsksTheAppWindowThenTheNamedFeature) {
  auto w1 = open("w1");
  auto owned = ZPUITestViewOwner::owned();
  auto elsewhere = std::make_shared<UIView>();
  // The view starts inside another view, so the next append proves that a feature's view is moved
  // out of its old place, unlike a view made by createView.
  elsewhere->addSubview(owned);
  ui->JSWindow_appendNativeView(json::array({"w1", json::array({"Owner", "owned"})}));
  EXPECT_EQ(owned->superview(), w1->view());
  // Three ways to fail: an id the feature does not know, a feature that does not exist and a
  // window that does not exist. None may add a view or move the one already placed.
  ui->JSWindow_appendNativeView(json::array({"w1", json::array({"Owner", "unknown"})}));
  ui->JSWindow_appendNativeView(json::array({"w1", json::array({"NoFeature", "owned2"})}));
  ui->JSWindow_appendNativeView(json::array({"nowhere", json::array({"Owner", "owned"})}));
  EXPECT_EQ(w1->allSubNViews().size(), 1u);
  EXPECT_EQ(owned->superview(), w1->view());

  // The Owner feature returns null for "kept", so its arrival in w1 shows that the app window's
  // own views were asked.
  auto kept = window().createNativeViewById("kept", std::string("k"), json::object(), std::nullopt);
  ui->JSWindow_appendNativeView(json::array({"w1", json::array({"Owner", "kept"})}));
  EXPECT_EQ(kept->superview(), w1->view());
}

TEST_F(ZPUIViewsTest, GetSubNViewsListsTheWindowsNativeViewsOnly) {
  auto w1 = open("w1");
  // The list keeps the order of appending. The plain UIView between the two is skipped, and a view
  // without a name is listed with a null id.
  w1->appendNView(std::make_shared<ZPNativeView>("n1", std::string("first"), json::object()), "n1");
  w1->appendNView(std::make_shared<UIView>(), "plain");
  w1->appendNView(std::make_shared<ZPNativeView>("n2", std::nullopt, json::object()), "n2");
  EXPECT_EQ(json::parse(*ui->JSWindow_Sync_getSubNViews(json::array({"w1"}))),
            json::parse(R"([{"uuid":"n1","id":"first","extras":{}},{"uuid":"n2","id":null,"extras":{}}])"));
  // An unknown window gives the text of an empty array and not a missing answer, so a page can
  // parse the result either way.
  EXPECT_EQ(ui->JSWindow_Sync_getSubNViews(json::array({"nobody"})), "[]");
}

TEST_F(ZPUIViewsTest, UpdateSubNViewsRestylesThePlacedViews) {
  auto w1 = open("w1");
  ui->JSWindow_createView(json::array({nullptr, json::array({"box", "v1", {{"id", "sub"}, {"height", 10}}})}));
  ui->JSWindow_append(json::array({"w1", json::array({"view", "v1"})}));
  // The view is matched by the id in its options, "sub", and not by its uuid "v1". The entry that
  // is no object must not stop the others.
  ui->JSWindow_updateSubNViews(json::array({"w1", json::array({json::array({{{"id", "sub"}, {"top", 30}}, "junk"})})}));
  // The new styles are merged into the old ones: height 10 stays and top 30 is added, and the
  // frame follows.
  EXPECT_EQ(find("v1")->at("option"), json({{"id", "sub"}, {"height", 10}, {"top", 30}}));
  EXPECT_DOUBLE_EQ(w1->allSubNViews()[0]->frame().origin.y, 30);
}

TEST_F(ZPUIViewsTest, DragBindsThePagesValuesAndTheCoresStepsMoveWindows) {
  auto w1 = open("w1");
  const json options = {{"direction", "left"}, {"moveMode", "followFinger"}};
  ui->JSWindow_drag(json::array({"w1", json::array({options, {{"view", "w2"}}, "p1", "dcb"})}));
  // An unknown window binds nothing, so exactly one drag is counted below.
  ui->JSWindow_drag(json::array({"nobody", json::array({options})}));
  ASSERT_EQ(window().TEST_drags().size(), 1u);
  EXPECT_EQ(window().TEST_drags()[0],
            json({{"webview", "w1"}, {"options", options}, {"bind", {{"view", "w2"}}}, {"trigger", "p1"}, {"callbackId", "dcb"}}));

  // Hidden first, so that step 2 has to do both things checked: put the window into the content
  // view and unhide it.
  w1->view()->setHidden(true);
  ui->drag_view(w1, 2);
  EXPECT_EQ(w1->view()->superview(), window().contentView());
  EXPECT_FALSE(w1->view()->isHidden());
  // Step 3 hides the window but keeps it, while step 4 further down closes it, after which its id
  // is no longer found. Both take effect once the clock has moved.
  ui->drag_view(w1, 3);
  advance(0.1);
  EXPECT_TRUE(w1->view()->isHidden());
  ui->drag_view(w1, 9);
  ui->drag_view(w1, 4);
  advance(0.1);
  EXPECT_FALSE(app()->frameWithId("w1"));

  auto target = std::make_shared<DragTarget>();
  // A view with its own drag_view:doAction: gets the step itself, with itself as the view, hence
  // the true in the recorded pair.
  ui->drag_view(target, 3);
  EXPECT_EQ(target->steps, (std::vector<std::pair<bool, int64_t>>{{true, 3}}));
  ui->drag_view(std::make_shared<UIView>(), 2);  // answers no drag steps: nothing
}

TEST_F(ZPUIViewsTest, StartAnimationMovesTheWindowsAndAnswersItsCallbackKept) {
  auto w1 = open("w1");
  auto w2 = open("w2");
  ui->JSWindow_show(json::array({"w2", json::array({"none", 0})}));
  advance(0.1);
  // Expected positions are taken relative to the real content width, because the styles are
  // percentages of it.
  const double width = window().contentView()->bounds().size.width;
  clearAnswers();
  ui->JSWindow_startAnimation(json::array(
      {nullptr, json::array({{{"view", "w1"}, {"styles", {{"fromLeft", "100%"}, {"toLeft", "0%"}}}, {"action", "show"}},
                             {{"view", "w2"}, {"styles", {{"toLeft", "-30%"}}}}, nullptr, "acb"})}));
  // At left 100% a window as wide as the screen has its center half a width further on: for a
  // width of 400 that is 400 + 200 = 600, or 1.5 times the width.
  EXPECT_DOUBLE_EQ(w1->view()->presentation().center.x, 1.5 * width);  // it starts off screen
  advance(0.25);
  EXPECT_DOUBLE_EQ(w1->view()->frame().origin.x, 0);
  // No fromLeft is given, so w2 moves from where it is to -30%, which for a width of 400 is x =
  // -120.
  EXPECT_DOUBLE_EQ(w2->view()->frame().origin.x, -0.3 * width);
  ASSERT_EQ(answers().size(), 1u);
  EXPECT_EQ(answers()[0].callbackId, "acb");
  // Two windows move but one answer comes, naming w1. keepCallback is true, so the page keeps the
  // callback id for further answers.
  EXPECT_EQ(json::parse(answers()[0].resultJSON),
            json({{"status", 1}, {"message", {{"id", "w1"}, {"target", {{"uuid", "w1"}}}}}, {"keepCallback", true}}));

  // A callback id that is no text: the animation runs, nobody is answered.
  clearAnswers();
  ui->JSWindow_startAnimation(json::array({nullptr, json::array({{{"view", "w1"}, {"action", "hide"}}, nullptr, nullptr, 5})}));
  advance(0.25);
  EXPECT_TRUE(w1->view()->isHidden());
  EXPECT_TRUE(answers().empty());
  // An animation end with an empty context has no callback id to answer, so even a finished
  // animation must stay silent.
  ui->webViewAnimationDidEnd(std::string("w1"), std::nullopt, true, "");
  runUntilIdle();
  EXPECT_TRUE(answers().empty());
}
}  // namespace
