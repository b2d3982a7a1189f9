// Page events: a page listens to windows' loading, showing, title, progress, gestures and
// title-bar search input, to the back key and to intercepted URL loads; the core's
// notifications become kept callbacks {"evt", "args"} in the listening page.
#include "plugins/core/window/ZPUI.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/engine/QLRCoreOverrideResourceRuleManager.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/runtime/NSArray.h"
#include "platform/runtime/NSDictionary.h"
#include "platform/runtime/NSNumber.h"
#include "platform/runtime/NSString.h"
#include "platform/ui/UIView.h"
#include "plugins/core/window/ZPUIActions.h"

using json = nlohmann::json;
using namespace zpui;

namespace {
// Pattern that turns an event name into the selector of its handler: a name "show" gives
// "handleWebviewEvent_show:". The text a page passes decides the selector, so an event reaches its
// handler only if a method is registered under exactly that selector.
constexpr const char* kHandlerFormat = "handleWebviewEvent_%@:";

// Null when the notification carries no object or one that is not a window. Search input and
// progress notifications carry other objects, so their handlers find the window by themselves.
std::shared_ptr<QLRCoreAppFrame> raisingWindow(const NSNotification& notification) {
  return std::dynamic_pointer_cast<QLRCoreAppFrame>(notification.object);
}

// The user info as a dictionary the core posted, or null.
const json* userInfoJSON(const NSNotification& notification) { return std::any_cast<json>(&notification.userInfo); }

// The callback id a window holds under a key (a listening page's window id); empty when none.
std::string callbackIdIn(const std::shared_ptr<QLRCoreAppFrame>& window, const std::string& key) {
  // An empty key stands for a listening page that is gone; it gets the same answer as a window
  // without an entry, and sendEvent then drops the event.
  if (!window || key.empty()) return {};
  // Uses find rather than the index operator, so that asking about a page which never set a
  // callback id does not leave an empty entry in the window's table.
  auto entry = window->callBackHash().find(key);
  return entry == window->callBackHash().end() ? std::string() : entry->second;
}

// A text member of a dictionary object the core posted.
std::optional<std::string> textIn(const std::shared_ptr<NSObject>& object, const std::string& key) {
  // The casts give null for a null object as well as for a wrong type, so a missing object, a
  // missing key and a value that is not text all end as none.
  auto dict = std::dynamic_pointer_cast<NSDictionary>(object);
  auto value =
      dict ? std::dynamic_pointer_cast<NSString>(dict->objectForKey(NSString::stringWithString(key))) : nullptr;
  if (!value) return std::nullopt;
  return value->value();
}
}  // namespace

// The keys are the window event names addEventListener accepts; a name found neither here nor in
// keyEventList is ignored. A row may list several notifications: the three stages of the pop
// gesture all arrive at one handler as one event. The table is built on the first call and never
// changes, so references to its rows stay valid.
const std::map<std::string, std::vector<std::string>>& ZPUI::eventTable() {
  static const std::map<std::string, std::vector<std::string>> table = {
      {g_qlr_string_close, {QLRCoreAppFrameDidCloseNotificationKey}},
      {g_qlr_string_loaded, {QLRCoreAppFrameDidLoadNotificationKey}},
      {g_qlr_string_titleUpdate, {QLRCoreAppFrameTitleUpdaedNotificationKey}},
      {g_qlr_string_loading, {QLRCoreAppFrameWillLoadNotificationKey}},
      {g_qlr_string_failed, {QLRCoreAppFrameLoadFailedNotificationKey}},
      {g_qlr_string_show, {QLRCoreAppFrameShowNotificationKey}},
      {g_qlr_string_hide, {QLRCoreAppFrameHideNotificationKey}},
      {g_qlr_string_popGesture,
       {QLRCoreAppFramePopGestureStartNotificationKey, QLRCoreAppFramePopGestureMoveNotificationKey,
        QLRCoreAppFramePopGestureEndNotificationKey}},
      {g_qlr_string_maskClick, {QLRCoreAppFrameMaskClickNotificationKey}},
      {g_qlr_string_recovery, {QLRCoreAppFrameRecoveryEventName}},
      {g_qlr_string_slideBounce, {QLRCoreAppFrameSlideBounceNotificationKey}},
      {g_qlr_string_selectchanged, {H5CoreWebviewGroupSelectchanged}},
      {g_qlr_string_rendered, {QLRCoreAppFrameRenderedNotificationKey}},
      {g_qlr_string_resize, {QLRCoreAppFrameResizeNotificationKey}},
      {g_qlr_string_rendering, {QLRCoreAppFrameRenderingNotificationKey}},
      {g_qlr_string_progresschange, {QLRCoreAppFrameProgressChangeNotificationKey}},
      {g_qlr_string_pullToRefresh, {QLRCoreAppFrameRefreshTableHeaderEndNotificationKey}},
      {g_qlr_string_searchInputChanged, {QLRCoreAppFrameTitleNViewSearchInputChangedNotificationKey}},
      {g_qlr_string_searchInputConfirmed, {QLRCoreAppFrameTitleNViewSearchInputConfirmedNotificationKey}},
      {g_qlr_string_searchInputClicked, {QLRCoreAppFrameTitleNViewSearchInputClickedNotificationKey}},
      {g_qlr_string_searchInputFocusChanged, {QLRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey}},
  };
  return table;
}

const std::vector<std::string>& ZPUI::keyEventList() {
  static const std::vector<std::string> list = {g_qlr_string_back};
  return list;
}

// The address of this member is the observer token that observe registers, which is why the type
// cannot be copied. As the last member of ZPUI it is destroyed first, so the observers are removed
// while the listener maps still exist.
ZPUI::EventObservers::~EventObservers() { NSNotificationCenter::defaultCenter().removeObserver(this); }

// Adds an observer on every call without looking for an earlier one, so callers must make sure
// they ask once per notification; a second observer would deliver each event twice.
void ZPUI::observe(const std::string& notificationName, const std::string& selector) {
  // The block holds the plugin weakly: a strong reference would let the notification centre keep
  // the plugin alive, and the destructor that removes the observers would never run.
  NSNotificationCenter::defaultCenter().addObserver(
      &eventObservers_, notificationName, [weak = weakAs<ZPUI>(), selector](const NSNotification& notification) {
        if (auto self = weak.lock()) sendMessage<void, const NSNotification&>(*self, selector, notification);
      });
}

// Last step of every window event. The callback is marked as kept because the same callback id has
// to serve all later events too.
void ZPUI::sendEvent(const std::string& callbackId, const std::string& eventName, const std::optional<json>& args) {
  // A window that holds no callback id for this page has no function of the page to call.
  if (callbackId.empty()) return;
  json event = {{"evt", eventName}};
  // Without an object payload the "args" member is left out altogether, not sent as null.
  if (args && args->is_object()) event["args"] = *args;
  auto result = QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, event);
  result.setKeepCallback(true);
  toCallback(callbackId, result.toJSONString());
}

// ---- listening ------------------------------------------------------------------------------

void ZPUI::JSWindow_addEventListener(const json& args) {
  // Slot 0 holds the id of the window to listen to, slot 1 the parameters, of which the first is
  // the event name. The callback id is not stored here: delivery looks it up in the table that
  // setcallbackid fills.
  if (!args.is_array() || args.size() < 2) return;
  const auto name = ZPPluginParamHelper::stringValueOrNone(param(args, 0));
  if (!name) return;
  const auto& table = eventTable();
  if (auto row = table.find(*name); row != table.end()) {
    const auto windowId = ZPPluginParamHelper::stringValueOrNone(slot(args, 0));
    if (!windowId) return;
    if (!eventListeners) eventListeners.emplace();
    // A list that exists, even an emptied one, means the notifications are already observed, so
    // only the id is added. Duplicates count: adding "w1" twice to an event makes one notification
    // from "w1" send two events.
    if (auto list = eventListeners->find(*name); list != eventListeners->end()) {
      list->second.push_back(*windowId);
      return;
    }
    (*eventListeners)[*name] = {*windowId};
    // First listener for this event: all notifications of the row are tied to the one selector.
    // This happens once in the plugin's life for each event name.
    const std::string selector = selectorFromFormat(kHandlerFormat, *name);
    for (const auto& notification : row->second) observe(notification, selector);
    return;
  }
  // Key events belong to the page rather than to a named window, so slot 0 is not read from here
  // on.
  const auto& keys = keyEventList();
  if (std::find(keys.begin(), keys.end(), *name) == keys.end()) return;
  auto page = JSFrameContext();
  if (!page) return;
  // Puts this plugin among those the page's window asks about the back key; without it
  // canHandleKeyEvent and handleKeyEvent would not be reached through that window.
  page->keyEventDelegate().addDelegate(selfAs<ZPUI>());
  // handleWebviewLoaded sets the count to zero, so a listener counted before the page has loaded
  // would be lost. The flag carries it over the load instead.
  if (page->isLoaded())
    addKeyJsListenerCount(*name);
  else
    setAddJsBackKeyHandleAfterLoad(true);
}

void ZPUI::JSWindow_removeEventLisenter(const json& args) {
  if (!args.is_array() || args.size() < 2) return;
  const auto name = ZPPluginParamHelper::stringValueOrNone(param(args, 0)).value_or("");
  const auto& keys = keyEventList();
  // The key branch is taken only while the name has an entry in the count map, and an entry reset
  // to zero still qualifies. Otherwise the name is looked up among the window events.
  if (std::find(keys.begin(), keys.end(), name) != keys.end() && keyEventCallback && keyEventCallback->count(name)) {
    removeKeyJsListenerCount(name);
    return;
  }
  const auto windowId = ZPPluginParamHelper::stringValueOrNone(slot(args, 0));
  if (!windowId || !eventListeners) return;
  auto list = eventListeners->find(name);
  // Takes out every entry of this window, so one removal ends any number of adds. The list stays
  // in the map even when empty: erasing it would make the next add observe the notifications a
  // second time.
  if (list != eventListeners->end()) std::erase(list->second, *windowId);
}

// Stores the page's callback id in the target window under the page's own id, so several pages can
// listen to one window without overwriting each other. handleNotification reads it back with the
// same pair of window and key. For the back key the target must be the page itself.
void ZPUI::JSWindow_setcallbackid(const json& args) {
  auto window = targetWindow(args);
  auto page = JSFrameContext();
  if (!window || !page) return;
  const auto callbackId = ZPPluginParamHelper::stringValueOrNone(param(args, 0));
  // A call without a callback id takes the page's entry away; events from that window are then
  // dropped in sendEvent although the listener entry may remain.
  if (callbackId)
    window->callBackHash()[page->frameID()] = *callbackId;
  else
    window->callBackHash().erase(page->frameID());
}

// ---- delivery -----------------------------------------------------------------------------------

void ZPUI::handleNotification(const NSNotification& notification, const std::string& useEventName,
                              const EventArgs& args) {
  // Notifications reach the plugin of every page that observes them, whichever window raised them.
  // The app check drops windows of other apps, and the id comparison below drops windows this page
  // does not listen to.
  auto window = raisingWindow(notification);
  auto app = appContext();
  if (!window || !app || window->app() != app || !eventListeners) return;
  auto list = eventListeners->find(useEventName);
  if (list == eventListeners->end()) return;
  auto page = JSFrameContext();
  const std::vector<std::string> ids = list->second;  // a copy: delivery may come back here
  for (const auto& id : ids) {
    if (id != window->frameID()) continue;
    // An empty function means the event has no payload. The callback id is looked up for each
    // delivery, so a change made during an earlier delivery takes effect at once.
    sendEvent(callbackIdIn(window, page ? page->frameID() : ""), useEventName, args ? args() : std::nullopt);
  }
}

void ZPUI::titleNViewSearchInputClickedAndChangedAndConfirmed(const NSNotification& notification,
                                                              const std::string& eventName) {
  // These notifications carry a dictionary instead of a window, so the common delivery cannot be
  // used: the window is found by the "NwindowId" text, and an unknown id ends the event.
  const auto windowId = textIn(notification.object, "NwindowId");
  auto window = appWindow();
  auto raising = windowId && window ? window->getFrameByID(*windowId) : nullptr;
  if (!raising || !eventListeners) return;
  auto list = eventListeners->find(eventName);
  if (list == eventListeners->end()) return;
  json payload;
  // A focus change is reported as a boolean that is true only for the exact text "true"; a missing
  // value gives false. The other search events send the text, which is empty when missing.
  if (eventName == g_qlr_string_searchInputFocusChanged)
    payload = {{"focus", textIn(notification.object, "focus") == std::optional<std::string>("true")}};
  else
    payload = {{"text", textIn(notification.object, "text").value_or("")}};
  auto page = JSFrameContext();
  const std::vector<std::string> ids = list->second;
  for (const auto& id : ids) {
    if (id != *windowId) continue;
    sendEvent(callbackIdIn(raising, page ? page->frameID() : ""), eventName, payload);
  }
}

// The handlers with nullptr send just {"evt": name}, with no "args" member.
void ZPUI::handleWebviewEvent_close(const NSNotification& n) { handleNotification(n, g_qlr_string_close, nullptr); }
void ZPUI::handleWebviewEvent_loaded(const NSNotification& n) { handleNotification(n, g_qlr_string_loaded, nullptr); }
void ZPUI::handleWebviewEvent_loading(const NSNotification& n) { handleNotification(n, g_qlr_string_loading, nullptr); }
void ZPUI::handleWebviewEvent_failed(const NSNotification& n) { handleNotification(n, g_qlr_string_failed, nullptr); }
void ZPUI::handleWebviewEvent_show(const NSNotification& n) { handleNotification(n, g_qlr_string_show, nullptr); }
void ZPUI::handleWebviewEvent_hide(const NSNotification& n) { handleNotification(n, g_qlr_string_hide, nullptr); }
void ZPUI::handleWebviewEvent_maskClick(const NSNotification& n) {
  handleNotification(n, g_qlr_string_maskClick, nullptr);
}
void ZPUI::handleWebviewEvent_recovery(const NSNotification& n) {
  handleNotification(n, g_qlr_string_recovery, nullptr);
}
void ZPUI::handleWebviewEvent_rendered(const NSNotification& n) {
  handleNotification(n, g_qlr_string_rendered, nullptr);
}
void ZPUI::handleWebviewEvent_rendering(const NSNotification& n) {
  handleNotification(n, g_qlr_string_rendering, nullptr);
}
void ZPUI::handleWebviewEvent_pullToRefresh(const NSNotification& n) {
  handleNotification(n, g_qlr_string_pullToRefresh, nullptr);
}

void ZPUI::handleWebviewEvent_titleUpdate(const NSNotification& n) {
  auto window = raisingWindow(n);
  // The title is read when the payload is built, so the page gets the title as it is at delivery;
  // a window without one gives an empty text.
  handleNotification(n, g_qlr_string_titleUpdate, [window]() -> std::optional<json> {
    return json{{"title", window ? window->docTitle().value_or("") : ""}};
  });
}

void ZPUI::handleWebviewEvent_resize(const NSNotification& n) {
  auto window = raisingWindow(n);
  handleNotification(n, g_qlr_string_resize, [window]() -> std::optional<json> {
    if (!window) return std::nullopt;
    // Reports the size of the web view itself, taken from its frame at delivery; the position is
    // not sent.
    const CGRect frame = window->webEngine().webview()->frame();
    return json{{g_qlr_string_width, frame.size.width}, {g_qlr_string_height, frame.size.height}};
  });
}

void ZPUI::handleWebviewEvent_slideBounce(const NSNotification& n) {
  const json* info = userInfoJSON(n);
  // Passes the core's dictionary on unchanged; user info of another kind gives an event without
  // "args".
  const std::optional<json> payload = info && info->is_object() ? std::optional<json>(*info) : std::nullopt;
  handleNotification(n, g_qlr_string_slideBounce, [payload] { return payload; });
}

void ZPUI::handleWebviewEvent_popGesture(const NSNotification& n) {
  auto window = raisingWindow(n);
  // The pointer refers into the notification. That holds because handleNotification calls the
  // payload function before it returns; the function must not be kept for later.
  const json* info = userInfoJSON(n);
  handleNotification(n, g_qlr_string_popGesture, [window, info]() -> std::optional<json> {
    // Starts with the record of the raising window, then merges the core's members on top, so a
    // member of the same name in the user info wins.
    json payload = {{"private_args", window ? record(*window) : json(nullptr)}};
    if (info && info->is_object())
      for (const auto& [key, value] : info->items()) payload[key] = value;
    return payload;
  });
}

void ZPUI::handleWebviewEvent_progressChanged(const NSNotification& n) {
  // The object is a pair of window and progress; a shorter array or an element of another type
  // ends the event.
  auto pair = std::dynamic_pointer_cast<NSArray>(n.object);
  if (!pair || pair->count() < 2) return;
  auto window = std::dynamic_pointer_cast<QLRCoreAppFrame>(pair->items()[0]);
  auto progress = std::dynamic_pointer_cast<NSNumber>(pair->items()[1]);
  if (!window || !progress) return;
  // The common delivery, with the window taken from the pair.
  handleNotification(NSNotification{n.name, window, {}}, g_qlr_string_progresschange,
                     [value = progress->doubleValue() * 100]() -> std::optional<json> {
                       // The core's number times 100: 0.25 reaches the page as 25.
                       return json{{"progress", value}};
                     });
}

void ZPUI::handleWebviewEvent_selectchanged(const NSNotification& n) {
  // A group's selection event names the group by id in the user info instead of carrying a window
  // object, so it is delivered here rather than through handleNotification.
  const json* info = userInfoJSON(n);
  if (!info || !info->is_object() || !eventListeners) return;
  const auto groupId = ZPPluginParamHelper::stringValueOrNone(ZPPluginParamHelper::member(*info, g_qlr_string_id));
  auto list = eventListeners->find(g_qlr_string_selectchanged);
  auto page = JSFrameContext();
  if (!groupId || list == eventListeners->end()) return;
  // The core's "page" member is sent to the page under the name "selectIndex".
  const json payload = {{"selectIndex", ZPPluginParamHelper::member(*info, "page")}};
  const std::vector<std::string> ids = list->second;
  for (const auto& id : ids) {
    if (id != *groupId) continue;
    // The lookup runs the other way round from the window events: the callback id is taken from
    // the listening page's own table, under the group's id.
    sendEvent(callbackIdIn(page, *groupId), g_qlr_string_selectchanged, payload);
  }
}

void ZPUI::handleWebviewEvent_titleNViewSearchInputChanged(const NSNotification& n) {
  titleNViewSearchInputClickedAndChangedAndConfirmed(n, g_qlr_string_searchInputChanged);
}
void ZPUI::handleWebviewEvent_titleNViewSearchInputConfirmed(const NSNotification& n) {
  titleNViewSearchInputClickedAndChangedAndConfirmed(n, g_qlr_string_searchInputConfirmed);
}
void ZPUI::handleWebviewEvent_titleNViewSearchInputClicked(const NSNotification& n) {
  titleNViewSearchInputClickedAndChangedAndConfirmed(n, g_qlr_string_searchInputClicked);
}
void ZPUI::handleWebviewEvent_titleNViewSearchInputFocusChanged(const NSNotification& n) {
  titleNViewSearchInputClickedAndChangedAndConfirmed(n, g_qlr_string_searchInputFocusChanged);
}

// ---- the back key ---------------------------------------------------------------------------------

void ZPUI::addKeyJsListenerCount(const std::string& keyEventName) {
  if (!keyEventCallback) keyEventCallback.emplace();
  // A new name starts at 0, so the first listener gives 1.
  ++(*keyEventCallback)[keyEventName];
}

// Keeps the entry and sets it to zero, unlike removal, which erases it. canHandleKeyEvent treats
// both as no listener.
void ZPUI::resetJsListenerCount(const std::string& keyEventName) {
  if (!keyEventCallback) return;
  if (auto count = keyEventCallback->find(keyEventName); count != keyEventCallback->end()) count->second = 0;
}

void ZPUI::removeKeyJsListenerCount(const std::string& keyEventName) {
  if (!keyEventCallback) return;
  auto count = keyEventCallback->find(keyEventName);
  if (count == keyEventCallback->end()) return;
  // The last listener takes the entry with it, so the count never goes below zero: 2 becomes 1,
  // and the next removal erases the entry.
  if (count->second <= 1)
    keyEventCallback->erase(count);
  else
    --count->second;
}

// Starts the back-key count afresh for the loaded page. The order matters: the reset comes before
// the add, or the waiting listener would be wiped out, and the flag is cleared last. With a count
// of 2 and the flag set, the result is 1; without the flag it is 0.
void ZPUI::handleWebviewLoaded() {
  resetJsListenerCount(g_qlr_string_back);
  if (addJsBackKeyHandleAfterLoad()) addKeyJsListenerCount(g_qlr_string_back);
  setAddJsBackKeyHandleAfterLoad(false);
}

// True also while a listener waits for the page to load, since it has no count yet. The flag holds
// no name, which is enough as long as keyEventList has a single entry.
bool ZPUI::canHandleKeyEvent(const std::string& keyEventName) {
  if (keyEventCallback)
    if (auto count = keyEventCallback->find(keyEventName); count != keyEventCallback->end() && count->second > 0)
      return true;
  return addJsBackKeyHandleAfterLoad();
}

bool ZPUI::handleKeyEvent(int64_t keyType, const json&) {
  if (!keyEventCallback || keyType != QLRCoreKeyTypeBack) return false;
  if (!canHandleKeyEvent(g_qlr_string_back)) return false;
  auto page = JSFrameContext();
  // The page is both the window and the key here: the callback id is the one the page stored in
  // its own table under its own id.
  const std::string callbackId = callbackIdIn(page, page ? page->frameID() : "");
  if (!callbackId.empty())
    toSucessCallback(
        callbackId, json{{"evt", g_qlr_string_back}, {"args", {{"keyType", g_qlr_string_backbutton}, {"keyCode", ""}}}},
        true);
  // The key counts as handled once a listener is counted, even if no callback id was found and
  // nothing was sent.
  return true;
}

// ---- URL loading and resource requests -------------------------------------------------------------

void ZPUI::JSWindow_overrideUrlLoading(const json& args) {
  auto window = targetWindow(args);
  auto app = appContext();
  if (!args.is_array() || args.size() < 2 || !window || !app) return;
  // The first parameter, the interception options, goes to the window; the second, the callback
  // id, stays in this plugin, and handleOverrideUrlLoading joins the two by window id.
  window->overrideUrlLoading(param(args, 0));
  if (window->kind() == 1)
    if (auto direct = app->directPageWebview()) direct->sitepodCancelInterceptUrl();
  // The map also marks that the observer exists. It is made with the first request and never
  // dropped, so later calls for this or other windows do not observe again and each intercepted
  // URL is answered once.
  if (!overrideUrlListeners) {
    observe(QLRCoreAppFrameOverrideUrlLoadingNotificationKey, "handleOverrideUrlLoading:");
    overrideUrlListeners.emplace();
  }
  // One callback per window: a later one replaces the earlier, and a call without a callback id
  // leaves the earlier one in place.
  if (auto callbackId = ZPPluginParamHelper::stringValueOrNone(param(args, 1))) (*overrideUrlListeners)[window->frameID()] = *callbackId;
}

void ZPUI::handleOverrideUrlLoading(const NSNotification& n) {
  auto window = raisingWindow(n);
  // Only this app's windows: another app's URLs are none of the page's business.
  if (!window || !overrideUrlListeners || window->app() != appContext()) return;
  auto entry = overrideUrlListeners->find(window->frameID());
  if (entry == overrideUrlListeners->end()) return;
  const json* info = userInfoJSON(n);
  // A missing URL is sent as an empty text, so the page still gets its callback.
  const auto url = info ? ZPPluginParamHelper::stringValueOrNone(ZPPluginParamHelper::member(*info, g_qlr_string_url)) : std::nullopt;
  // Answered as a kept callback, because one registration serves every later URL of that window.
  toSucessCallback(entry->second, json{{g_qlr_string_url, url.value_or("")}}, true);
}

void ZPUI::JSWindow_overrideResourceRequest(const json& args) {
  auto window = targetWindow(args);
  auto app = appContext();
  if (!args.is_array() || args.size() < 2 || !window || !app) return;
  // The rule goes to the app's manager under the window's id. This plugin keeps nothing of it and
  // no callback is involved.
  app->overrideResourceRuleManager().addRule(param(args, 0), window->frameID());
}

void registerZPUIEventActions(ClassBuilder<ZPUI>& builder) {
  using S = ZPUI;
  // The handlers are registered beside the page's actions because observe sends them by selector
  // text. A new row in eventTable needs its handler registered here as well, under the name that
  // kHandlerFormat gives.
  builder.method("JSWindow_addEventListener:", &S::JSWindow_addEventListener)
      .method("JSWindow_removeEventLisenter:", &S::JSWindow_removeEventLisenter)
      .method("JSWindow_setcallbackid:", &S::JSWindow_setcallbackid)
      .method("JSWindow_overrideUrlLoading:", &S::JSWindow_overrideUrlLoading)
      .method("JSWindow_overrideResourceRequest:", &S::JSWindow_overrideResourceRequest)
      .method("handleOverrideUrlLoading:", &S::handleOverrideUrlLoading)
      .method("handleWebviewEvent_close:", &S::handleWebviewEvent_close)
      .method("handleWebviewEvent_loaded:", &S::handleWebviewEvent_loaded)
      .method("handleWebviewEvent_titleUpdate:", &S::handleWebviewEvent_titleUpdate)
      .method("handleWebviewEvent_loading:", &S::handleWebviewEvent_loading)
      .method("handleWebviewEvent_failed:", &S::handleWebviewEvent_failed)
      .method("handleWebviewEvent_show:", &S::handleWebviewEvent_show)
      .method("handleWebviewEvent_hide:", &S::handleWebviewEvent_hide)
      .method("handleWebviewEvent_popGesture:", &S::handleWebviewEvent_popGesture)
      .method("handleWebviewEvent_maskClick:", &S::handleWebviewEvent_maskClick)
      .method("handleWebviewEvent_recovery:", &S::handleWebviewEvent_recovery)
      .method("handleWebviewEvent_slideBounce:", &S::handleWebviewEvent_slideBounce)
      .method("handleWebviewEvent_selectchanged:", &S::handleWebviewEvent_selectchanged)
      .method("handleWebviewEvent_rendered:", &S::handleWebviewEvent_rendered)
      .method("handleWebviewEvent_resize:", &S::handleWebviewEvent_resize)
      .method("handleWebviewEvent_rendering:", &S::handleWebviewEvent_rendering)
      .method("handleWebviewEvent_progressChanged:", &S::handleWebviewEvent_progressChanged)
      .method("handleWebviewEvent_pullToRefresh:", &S::handleWebviewEvent_pullToRefresh)
      .method("handleWebviewEvent_titleNViewSearchInputChanged:", &S::handleWebviewEvent_titleNViewSearchInputChanged)
      .method("handleWebviewEvent_titleNViewSearchInputConfirmed:",
              &S::handleWebviewEvent_titleNViewSearchInputConfirmed)
      .method("handleWebviewEvent_titleNViewSearchInputClicked:", &S::handleWebviewEvent_titleNViewSearchInputClicked)
      .method("handleWebviewEvent_titleNViewSearchInputFocusChanged:",
              &S::handleWebviewEvent_titleNViewSearchInputFocusChanged);
}
