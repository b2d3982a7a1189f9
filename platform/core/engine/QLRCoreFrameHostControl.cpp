/*
 * Takes one JSON line that names a window and something that happens to it, and makes the engine
 * act as if it had happened. The line passes shared checks first, then a fixed series of key tests
 * in which the first match handles the line and returns, so a line carrying two events has only
 * the earlier-tested one served. An answer holds an error text, a JSON result, or neither when the
 * event was carried out and has nothing to report.
 */
#include "platform/core/engine/QLRCoreFrameHostControl.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreFrameEvents.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/engine/QLRCoreOverrideResourceRuleManager.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UIView.h"

using json = nlohmann::json;
using Answer = QLRCoreFrameHostControl::Answer;

namespace {
// The message goes in the answer's first place and the second stays empty. Results do the reverse,
// and an answer with both empty means plain success.
Answer fail(std::string message) { return Answer{std::move(message), std::nullopt}; }

// Lines that only post the window's notification: key -> notification.
const std::pair<const char*, const char*> kPlainEvents[] = {
    {"failed", QLRCoreAppFrameLoadFailedNotificationKey}, {"maskClick", QLRCoreAppFrameMaskClickNotificationKey},
    {"recovery", QLRCoreAppFrameRecoveryEventName},       {"rendering", QLRCoreAppFrameRenderingNotificationKey},
    {"rendered", QLRCoreAppFrameRenderedNotificationKey},
};

// Needs a running app but not an existing window: the notification carries the id alone, and a
// frame is looked up only to store changed text.
Answer serveSearchInput(const std::shared_ptr<QLRCoreApp>& app, const std::string& windowId, const json& input) {
  // Exactly one entry is required, because the code below reads just the first and a second would
  // be dropped silently.
  if (!input.is_object() || input.size() != 1)
    return fail(
        "\"searchInput\" takes one of {\"changed\": TEXT}, {\"confirmed\": TEXT}, {\"clicked\": TEXT}, {\"focus\": "
        "BOOL}");
  const std::string key = input.begin().key();
  const json& value = input.begin().value();
  if (key == "focus") {
    if (!value.is_boolean()) return fail("\"focus\" is true or false");
    // The notification carries texts only, so the boolean travels as "true" or "false".
    QLRCoreFrameEvents::postSearchInput(QLRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey, windowId,
                                        "focus", value.get<bool>() ? "true" : "false");
    return {};
  }
  // An unknown key leaves the name null, and the line is refused before anything is stored or
  // posted.
  const char* name = key == "changed"     ? QLRCoreAppFrameTitleNViewSearchInputChangedNotificationKey
                     : key == "confirmed" ? QLRCoreAppFrameTitleNViewSearchInputConfirmedNotificationKey
                     : key == "clicked"   ? QLRCoreAppFrameTitleNViewSearchInputClickedNotificationKey
                                          : nullptr;
  if (!name) return fail("\"searchInput\" is \"changed\", \"confirmed\", \"clicked\" or \"focus\"");
  if (!value.is_string()) return fail("\"" + key + "\" takes the input's text");
  // Typed text stays in the title bar's input, where the page reads it back.
  if (key == "changed")
    if (auto frame = app->frameWithId(windowId)) frame->setTitleNViewSearchInputText(json::array({windowId, json::array({value})}));
  // Posted after the text is stored, so an observer that reads the input back on "changed" finds
  // the new text. "confirmed" and "clicked" only post and leave the stored text alone.
  QLRCoreFrameEvents::postSearchInput(name, windowId, "text", value.get<std::string>());
  return {};
}

// A gesture that is not an object counts as having an empty type and is refused with the unknown
// ones. Otherwise the whole object is passed on, so fields beside "type" reach the observers too.
Answer servePopGesture(QLRCoreAppFrame& frame, const json& gesture) {
  const std::string type = gesture.is_object() ? gesture.value("type", "") : "";
  const char* name = type == "start"  ? QLRCoreAppFramePopGestureStartNotificationKey
                     : type == "move" ? QLRCoreAppFramePopGestureMoveNotificationKey
                     : type == "end"  ? QLRCoreAppFramePopGestureEndNotificationKey
                                      : nullptr;
  if (!name) return fail("\"popGesture\" takes {\"type\": \"start\", \"move\" or \"end\", ...}");
  frame.postFrameNotification(name, gesture);
  return {};
}

Answer serveResize(QLRCoreAppFrame& frame, const json& size) {
  // The length is checked before the elements are read. Zero is allowed, negative sizes are not.
  if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number() || size[0] < 0 ||
      size[1] < 0)
    return fail("\"resize\" takes [width, height] in points");
  // Only the size changes. With [320, 480], a view at (0, 20) stays at (0, 20) and becomes 320 by
  // 480, and the web view gets the same size at its own origin.
  const CGSize to{size[0].get<double>(), size[1].get<double>()};
  auto view = frame.view();
  view->setFrame(CGRect{view->frame().origin, to});
  auto webview = frame.webEngine().webview();
  webview->setFrame(CGRect{webview->frame().origin, to});
  // Comes after both frames are set, so observers that measure the window see the new size.
  frame.postFrameNotification(QLRCoreAppFrameResizeNotificationKey);
  return {};
}

// Asks the override rules what they would do with the URL for this window and reports it without
// loading anything. The ordered JSON keeps the fields in the order they are written here.
Answer serveResource(QLRCoreApp& app, const std::string& windowId, const json& url) {
  if (!url.is_string()) return fail("\"resource\" takes a URL");
  nlohmann::ordered_json out;
  out["window"] = windowId;
  out["resource"] = url;
  auto redirect = app.overrideResourceRuleManager().redirectForRequest(url.get<std::string>(), windowId);
  // With no matching rule "redirect" is null and "mime", "encoding" and "header" are left out.
  // With a match they are present, and an unset mime or encoding shows as null.
  if (!redirect) {
    out["redirect"] = nullptr;
  } else {
    out["redirect"] = redirect->url;
    out["mime"] = redirect->mime ? nlohmann::ordered_json(*redirect->mime) : nlohmann::ordered_json(nullptr);
    out["encoding"] =
        redirect->encoding ? nlohmann::ordered_json(*redirect->encoding) : nlohmann::ordered_json(nullptr);
    out["header"] = redirect->header;
  }
  return Answer{std::nullopt, std::move(out)};
}

// Looks at the presence of a key and not its value, so {"title": null} passes. A new event must be
// listed here as well as handled in serve, or its lines are turned away at the first check.
bool saysWhatHappens(const json& line) {
  static const char* const kWhatHappens[] = {"progress",  "title",       "key",           "navigate",
                                             "failed",    "popGesture",  "slideBounce",   "resize",
                                             "resource",  "searchInput", "selectchanged", "pullToRefresh",
                                             "maskClick", "recovery",    "rendering",     "rendered"};
  for (const char* key : kWhatHappens)
    if (line.contains(key)) return true;
  return false;
}
}  // namespace

// Must run on the main thread, as it touches views and posts frame notifications. Shared checks
// come first, then events that need only an id, then the frame lookup on which the remaining
// events depend.
Answer QLRCoreFrameHostControl::serve(const json& line) {
  VEXO_DCHECK_MAIN_THREAD();
  // This also turns away a line that is not an object, since such a value contains no keys. The
  // key lookups below rely on that.
  if (!saysWhatHappens(line)) return fail("a window line says what happens: \"progress\", \"title\", \"key\", ...");
  if (!line["window"].is_string()) return fail("\"window\" takes a window id");
  const std::string windowId = line["window"];
  auto core = QLRCore::Instance();
  auto app = core ? core->appManager().getFirstApp() : nullptr;
  if (!app) return fail("the engine is not running");
  // A group's selection names the group, which need not be a window of its own.
  if (line.contains("selectchanged")) {
    // Only whole numbers pass: 2 is accepted, 1.5 is refused.
    if (!line["selectchanged"].is_number_integer()) return fail("\"selectchanged\" takes the selected index");
    QLRCoreFrameEvents::postGroupSelectchanged(windowId, line["selectchanged"].get<int64_t>());
    return {};
  }
  // Served before the frame lookup, so an id without a frame still gets its notification instead
  // of the "unknown window" error.
  if (line.contains("searchInput")) return serveSearchInput(app, windowId, line["searchInput"]);
  auto frame = app->frameWithId(windowId);
  if (!frame) return fail("unknown window: " + windowId);
  if (line.contains("progress")) {
    const auto& progress = line["progress"];
    // Both ends are included, so 0 and 1 pass and 1.2 is refused. The type is tested first, so
    // only numbers reach the comparisons.
    if (!progress.is_number() || progress < 0 || progress > 1) return fail("\"progress\" takes a number from 0 to 1");
    QLRCoreFrameEvents::postProgress(frame, progress.get<double>());
    return {};
  }
  if (line.contains("title")) {
    const auto& title = line["title"];
    if (!title.is_string() && !title.is_null()) return fail("\"title\" takes a text, or null for none");
    // A null title is handed on as "no title", which differs from an empty text.
    frame->updateDocTitle(title.is_string() ? std::optional<std::string>(title.get<std::string>()) : std::nullopt);
    return {};
  }
  if (line.contains("key")) {
    if (!line["key"].is_number_integer()) return fail("\"key\" takes a key type (0 is the back key)");
    const int64_t key = line["key"];
    // The frame's answer is returned to the caller as "consumed", making this one of the two
    // events that report a result; "resource" is the other.
    const bool consumed = frame->keyPressed(key);
    nlohmann::ordered_json out;
    out["window"] = windowId;
    out["key"] = key;
    out["consumed"] = consumed;
    return Answer{std::nullopt, std::move(out)};
  }
  if (line.contains("navigate")) {
    if (!line["navigate"].is_string()) return fail("\"navigate\" takes a URL");
    frame->loadPage(line["navigate"].get<std::string>(), std::nullopt, std::nullopt);
    return {};
  }
  if (line.contains("pullToRefresh")) {
    if (!line["pullToRefresh"].is_number()) return fail("\"pullToRefresh\" takes the distance pulled, in points");
    frame->releaseRefreshHeader(line["pullToRefresh"].get<double>());
    return {};
  }
  if (line.contains("popGesture")) return servePopGesture(*frame, line["popGesture"]);
  if (line.contains("slideBounce")) {
    // The value is passed on in whatever shape the line gave it.
    frame->postFrameNotification(QLRCoreAppFrameSlideBounceNotificationKey, json(line["slideBounce"]));
    return {};
  }
  if (line.contains("resize")) return serveResize(*frame, line["resize"]);
  if (line.contains("resource")) return serveResource(*app, windowId, line["resource"]);
  // For these events the key alone is enough, and its value is not read.
  for (const auto& [key, name] : kPlainEvents) {
    if (!line.contains(key)) continue;
    frame->postFrameNotification(name);
    return {};
  }
  // Reached only when saysWhatHappens lists a key that no branch above handles.
  return fail("a window line needs what happens to the window");
}
