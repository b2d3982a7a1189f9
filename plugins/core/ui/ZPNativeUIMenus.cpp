// The app window's navigation menu and title bar, and the interface style.
#include "plugins/core/ui/ZPNativeUI.h"

#include <algorithm>
#include <cctype>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/widgets/VNQANavMenuStore.h"
#include "platform/device/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "plugins/core/ui/ZPNativeUIParams.h"
#include "platform/foundation/NSStringCase.h"

using namespace native_ui;

// Slot 1: [menu style {"title", "badge", "__vexo__onclickCallbackId"}, item styles
// [{"title", "icon", "checked"}], item callback id].
void ZPNativeUI::showMenu(const ZPMethod& command) {
  const auto& params = command.getArgumentAtIndex(1);
  const json& style = Helper::at(params, 0);
  const json& itemStyles = Helper::at(params, 1);
  // A missing id becomes empty text, which the blocks below read as "do not answer".
  const std::string itemCb = textAt(params, 2).value_or("");
  const std::string headerCb = textIn(style, "__vexo__onclickCallbackId").value_or("");
  auto app = appContext();
  // Without an app there is no window to show the menu in, and the call ends with no answer.
  if (!app) return;
  auto store = menuStoreWithStyle(style, itemStyles);
  // The blocks keep the plugin alive while the menu is on screen.
  auto self = selfAs<ZPNativeUI>();
  app->appWindow().showMenu(
      store,
      [self, headerCb] {
        // The last argument keeps the page's callback registered, so the same id can answer again.
        // A header tap carries no data, hence the empty object.
        if (!headerCb.empty()) self->toSucessCallback(headerCb, json::object(), true);
      },
      [self, itemCb](int64_t index) {
        // The index is the item's position in the page's list: tapping the second item sends
        // {"index": 1}.
        if (!itemCb.empty()) self->toSucessCallback(itemCb, json{{g_qlr_string_index, index}}, true);
      },
      [] {});
}

// Turns the page's JSON into the store the menu is drawn from. Values of the wrong kind fall back
// to empty text or false, and an entry that is no style still yields a blank item, so item indexes
// keep matching the page's list.
std::shared_ptr<VNQANavMenuStore> ZPNativeUI::menuStoreWithStyle(const json& style, const json& withMenuItemStyles) {
  auto store = std::make_shared<VNQANavMenuStore>();
  store->title = textIn(style, g_qlr_string_title).value_or("");
  store->badge = Helper::getBoolValueInDict(style, "badge", false);
  auto frame = JSFrameContext();
  auto app = appContext();
  const std::string baseURL = frame ? frame->baseURL() : std::string();
  std::vector<std::shared_ptr<VNQANavMenuItem>> items;
  // Anything but an array, null included, gives a menu without items.
  if (withMenuItemStyles.is_array()) {
    for (const auto& itemStyle : withMenuItemStyles) {
      auto item = std::make_shared<VNQANavMenuItem>();
      item->title = textIn(itemStyle, g_qlr_string_title).value_or("");
      // The icon is resolved against the page's base URL and needs the app for it. A path the page
      // may not read leaves iconPath empty.
      if (auto icon = textIn(itemStyle, g_qlr_string_icon); icon && app)
        item->iconPath = JLPathUtil::h5Path2ReadablePath(*icon, baseURL, *app).value_or("");
      item->checked = Helper::getBoolValueInDict(itemStyle, "checked", false);
      // Has to follow the icon lookup: the tick only fills a gap. A checked item with a readable
      // icon keeps that icon, while one whose icon was refused gets the tick.
      if (item->checked && item->iconPath.empty()) item->iconPath = VNQANavMenuCheckedIcon;
      items.push_back(std::move(item));
    }
  }
  store->setMenuItemArray(std::move(items));
  return store;
}

void ZPNativeUI::hideMenu(const ZPMethod&) {
  auto app = appContext();
  if (!app) return;
  app->appWindow().dismissMenu();
  // Dismissing takes the view down; clearing the store as well leaves the window with no menu to
  // report.
  app->appWindow().setShowMenuStore(nullptr);
}

// ---- title bar ----------------------------------------------------------------------------

ZPSyncResult ZPNativeUI::isTitlebarVisible(const ZPMethod&) {
  auto app = appContext();
  // With no app the bar counts as hidden.
  return resultWithBool(app && !app->appWindow().isBarHidden());
}

void ZPNativeUI::setTitlebarVisible(const ZPMethod& command) {
  auto app = appContext();
  // A missing argument shows the bar; 0 or false hides it.
  if (app) app->appWindow().setBarVisble(Helper::getBoolValue(Helper::at(command.getArgumentAtIndex(1), 0), true));
}

ZPSyncResult ZPNativeUI::getTitlebarHeight(const ZPMethod&) {
  auto app = appContext();
  // The fraction is cut off, so a height of 44.5 would be reported as 44. A hidden bar has an
  // empty rectangle and gives 0.
  return resultWithInt(app ? int64_t(app->appWindow().getBarRect().size.height) : 0);
}

// ---- interface style ----------------------------------------------------------------------

// Slot 0: "dark" or "light" (any case); other text leaves the style to the system.
void ZPNativeUI::setUiStyle(const ZPMethod& command) {
  // Windows can override the interface style only from iOS 13 on.
  if (Device::current().systemMajorVersion() < 13) return;
  const json& slot = command.getArgumentAtIndex(0);
  // A value that is not text changes nothing, unlike unknown text, which resets the style to 0.
  if (!slot.is_string()) return;
  const std::string text = lowercaseString(slot.get<std::string>());
  // The numbers are those of UIUserInterfaceStyle: 2 dark, 1 light, 0 unspecified. "DARK" is
  // lowercased first and gives 2.
  const int64_t style = text == g_qlr_string_dark ? 2 : text == g_qlr_string_light ? 1 : 0;
  // Only the number is captured, so the block depends on neither the command nor the plugin still
  // being alive. The key window is looked up when the block runs.
  DispatchQueue::main()->async([style] {
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return;
    window->setOverrideUserInterfaceStyle(style);
    // The status bar's look can depend on the style, so the root controller is asked to work it
    // out again.
    if (auto root = window->rootViewController()) root->setNeedsStatusBarAppearanceUpdate();
  });
}

void registerZPNativeUIMenuActions(ClassBuilder<ZPNativeUI>& builder) {
  // Names are registered with a trailing colon, while pages call them without it. The two title
  // bar queries return their result directly; the other actions return nothing here.
  builder.method("showMenu:", &ZPNativeUI::showMenu)
      .method("hideMenu:", &ZPNativeUI::hideMenu)
      .method("isTitlebarVisible:", &ZPNativeUI::isTitlebarVisible)
      .method("setTitlebarVisible:", &ZPNativeUI::setTitlebarVisible)
      .method("getTitlebarHeight:", &ZPNativeUI::getTitlebarHeight)
      .method("setUiStyle:", &ZPNativeUI::setUiStyle);
}
