/*
 * Drives the menu, title bar and interface style actions through page calls and checks both what
 * the page is answered and what the window ends up showing. Store building is tested directly on
 * the plugin, without showing a menu. The other tests send a call, tap by title or by point, then
 * read the collected answers and the window's state. Answers add up within a test, so later
 * expectations count the earlier ones too.
 */
#include <gtest/gtest.h>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/widgets/VNQANavMenuStore.h"
#include "platform/core/widgets/VNQANavMenuView.h"
#include "platform/device/Device.h"
#include "platform/ui/UIButton.h"
#include "platform/testing/OutsidePaths.h"
#include "platform/ui/UIWindow.h"
#include "plugins/core/ui/NativeUIFixture.h"
#include "plugins/core/ui/ZPNativeUI.h"

using json = nlohmann::json;

namespace {
class ZPNativeUIMenusTest : public NativeUIFixture {
 protected:
  QLRCoreAppWindow& appWindow() { return app()->appWindow(); }
  // The placeholder text keeps a call that gave no synchronous answer apart from one that answered
  // empty text, false or 0.
  std::string sync(const std::string& action, const json& args) {
    auto answer = pageCall("NativeUI", action, args, true);
    return answer.syncText.value_or("<none>");
  }
};

// Flattens a store into JSON so that one comparison covers every field and the order of the items,
// and a failure prints the whole menu.
json describe(const VNQANavMenuStore& store) {
  json items = json::array();
  for (const auto& item : store.menuItemArray())
    items.push_back({{"title", item->title}, {"icon", item->iconPath}, {"checked", item->checked}});
  return {{"title", store.title}, {"badge", store.badge}, {"items", items}};
}
}  // namespace

TEST_F(ZPNativeUIMenusTest, StoreTakesTheStylesAndMarksCheckedItems) {
  // The five items cover a tick for a checked item without icon, an unchecked item, a checked item
  // whose own icon wins over the tick, values of the wrong kind, and an entry that is no object.
  // The last two must become blank items instead of being skipped. The badge is given as 1 and
  // must read as true.
  auto store = plugin()->menuStoreWithStyle(
      {{"title", "Menu"}, {"badge", 1}},
      {{{"title", "A"}, {"checked", true}},
       {{"title", "B"}},
       {{"title", "C"}, {"checked", true}, {"icon", "_www/c.png"}},
       {{"title", 5}, {"checked", false}, {"icon", 7}},
       "not a style"});
  // The expected path is worked out from the same base URL the plugin uses; value() throws if the
  // path cannot be resolved, which ends the test here.
  const std::string c = JLPathUtil::h5Path2SysPath("_www/c.png", app()->openFrame("p1")->baseURL(), *app()).value();
  EXPECT_EQ(describe(*store), json({{"title", "Menu"},
                                    {"badge", true},
                                    {"items",
                                     {{{"title", "A"}, {"icon", "QueloraApi.bundle/selected_barbutton"}, {"checked", true}},
                                      {{"title", "B"}, {"icon", ""}, {"checked", false}},
                                      {{"title", "C"}, {"icon", c}, {"checked", true}},
                                      {{"title", ""}, {"icon", ""}, {"checked", false}},
                                      {{"title", ""}, {"icon", ""}, {"checked", false}}}}}));
  auto bare = plugin()->menuStoreWithStyle(nullptr, nullptr);
  EXPECT_EQ(describe(*bare), json({{"title", ""}, {"badge", false}, {"items", json::array()}}));
}

TEST_F(ZPNativeUIMenusTest, AnIconOutsideWhatPagesMayReadIsDropped) {
  TempDir work;
  // Sets up a file beyond the sandbox together with the spellings a page might use to reach it;
  // each of them must leave the icon empty.
  OutsidePaths outside(work.path(), sandbox.path(), "icon.png", "not read");
  for (const auto& path : outside.pagePaths()) {
    auto store = plugin()->menuStoreWithStyle(nullptr, {{{"title", "A"}, {"icon", path}}});
    EXPECT_EQ(describe(*store)["items"][0]["icon"], "") << path;
  }
}

TEST_F(ZPNativeUIMenusTest, HeaderAndItemTapsAnswerKept) {
  // The second item is checked to show that a tick does not affect the index that is answered.
  call("showMenu", json{nullptr, {{{"title", "Menu"}, {"__vexo__onclickCallbackId", "h"}},
                                  {{{"title", "First"}}, {{"title", "Second"}, {"checked", true}}},
                                  "i"}});
  auto menu = appWindow().menuView();
  ASSERT_TRUE(menu);
  // The menu hangs on the window itself, not on the page's view.
  EXPECT_EQ(menu->superview(), window);
  ASSERT_TRUE(tap("Second"));
  EXPECT_EQ(answersTo("i"), std::vector<json>{json({{"index", 1}})});
  EXPECT_TRUE(keptLast("i"));
  EXPECT_FALSE(appWindow().menuView());  // a choice closes the menu
  EXPECT_FALSE(menu->superview());

  // The choice above closed the first menu, so the header tap needs a new one.
  call("showMenu", json{nullptr, {{{"title", "Menu"}, {"__vexo__onclickCallbackId", "h"}}, {{{"title", "First"}}}, "i"}});
  ASSERT_TRUE(tap("Menu"));
  EXPECT_EQ(answersTo("h"), std::vector<json>{json::object()});
  EXPECT_TRUE(keptLast("h"));
  // This menu has no header id. Its item tap brings the answers for "i" to two, while "h" stays at
  // the one from the previous menu.
  call("showMenu", json{nullptr, {{{"title", "Menu"}}, {{{"title", "First"}}}, "i"}});
  ASSERT_TRUE(tap("First"));
  EXPECT_EQ(answersTo("i").size(), 2u);
  EXPECT_EQ(answersTo("h").size(), 1u);
}

TEST_F(ZPNativeUIMenusTest, HideMenuTakesItDownUnanswered) {
  call("showMenu", json{nullptr, {{{"title", "Menu"}}, {{{"title", "First"}}}, "i"}});
  ASSERT_TRUE(appWindow().menuView());
  // The view and the store are checked separately, before and after, because hideMenu clears them
  // in two steps.
  ASSERT_TRUE(appWindow().showMenuStore());
  call("hideMenu", json::array());
  EXPECT_FALSE(appWindow().menuView());
  EXPECT_FALSE(appWindow().showMenuStore());
  // The item can no longer be found by its title, so nothing is tapped and no late answer can
  // arrive.
  EXPECT_FALSE(tap("First"));
  EXPECT_TRUE(answers().empty());
}

TEST_F(ZPNativeUIMenusTest, TitleBarQueries) {
  // The bar starts out hidden in this fixture.
  EXPECT_EQ(sync("isTitlebarVisible", json::array()), "false");
  EXPECT_EQ(sync("getTitlebarHeight", json::array()), "0");  // an empty bar rectangle
  call("setTitlebarVisible", json{nullptr, json::array()});  // default YES
  EXPECT_EQ(sync("isTitlebarVisible", json::array()), "true");
  EXPECT_EQ(sync("getTitlebarHeight", json::array()), "44");
  // The number 0 is read as false and hides the bar again.
  call("setTitlebarVisible", json{nullptr, {0}});
  EXPECT_EQ(sync("isTitlebarVisible", json::array()), "false");
  EXPECT_EQ(sync("getTitlebarHeight", json::array()), "0");
}

TEST_F(ZPNativeUIMenusTest, UiStyleReachesTheKeyWindowFromSystem13) {
  struct Case {
    json style;
    int64_t expected;
  };
  // Each case starts from the style the one before it left. "auto" follows "dark", so its 0 is a
  // real reset from 2, and the number 5 also follows "dark", so the 2 it expects means the style
  // was left alone.
  const std::vector<Case> cases = {{"DARK", 2}, {"light", 1}, {"dark", 2}, {"auto", 0}, {"dark", 2}, {5, 2}};
  for (const auto& c : cases) {
    const int updates = root->statusBarAppearanceUpdates();
    call("setUiStyle", json{c.style});
    EXPECT_EQ(window->overrideUserInterfaceStyle(), c.expected) << c.style;
    // Text, even unknown text, asks for one status bar update; a value that is not text returns
    // before reaching the window.
    EXPECT_EQ(root->statusBarAppearanceUpdates(), updates + (c.style.is_string() ? 1 : 0)) << c.style;
  }
  auto profile = Device::current().profile();
  profile.systemVersion = "12.4";
  Device::current().setProfile(profile);
  call("setUiStyle", json{"light"});
  // "light" would have given 1; the 2 left by the last cases shows that the call did nothing on
  // system 12.
  EXPECT_EQ(window->overrideUserInterfaceStyle(), 2);
}

TEST_F(ZPNativeUIMenusTest, ATapBesideTheMenuOrANewMenuDismissesItUnanswered) {
  call("showMenu", json{nullptr, {{{"title", "Old"}, {"__vexo__onclickCallbackId", "h"}}, {{{"title", "A"}}}, "i"}});
  auto old = appWindow().menuView();
  // Shown while the first menu is still up. It must replace that menu, not stack on it, and the
  // old view has to leave its parent.
  call("showMenu", json{nullptr, {{{"title", "New"}}, {{{"title", "B"}}}, "j"}});
  ASSERT_TRUE(appWindow().menuView());
  EXPECT_NE(appWindow().menuView(), old);
  EXPECT_FALSE(old->superview());
  EXPECT_FALSE(tap("A"));
  Device::current().touchscreen().tap({20, 700});  // beside the panel
  // Gives the dismissal time to finish before the view is checked.
  advance(0.35);
  EXPECT_FALSE(appWindow().menuView());
  EXPECT_FALSE(tap("B"));
  // Neither being replaced nor a tap outside counts as a choice, so "h", "i" and "j" all stay
  // silent.
  EXPECT_TRUE(answers().empty());
}
