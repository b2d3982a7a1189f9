/*
 * Answers synchronous questions about windows by finding the app window or the call's target
 * window, reading its state and turning it into a script result. Windows are mostly described
 * through record or recordOrNull, the latter also covering a window that was not found. Nothing is
 * kept between calls. Evaluating a script works differently: it hands the work to the main thread
 * and blocks its own thread on a semaphore until an answer or a time limit, so on the main thread
 * it answers null at once. The last function binds the methods to their call names.
 */
#include "plugins/core/window/ZPUI.h"

#include <nlohmann/json.hpp>

#include <mutex>

#include "platform/core/base/JSONText.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/runtime/NSNumber.h"
#include "platform/ui/UIView.h"
#include "plugins/core/window/ZPUIActions.h"

using json = nlohmann::json;
using P = ZPPluginParamHelper;
using namespace zpui;

// ---- synchronous queries -------------------------------------------------------------------

ZPSyncResult ZPUI::JSWindow_Sync_enumWindow(const json&) {
  auto all = json::array();
  // Searching with rfind from position 0 is a prefix test: "HideControl1" gives 0 and is left out,
  // while "myHideControl" gives npos and is listed.
  if (auto window = appWindow())
    for (const auto& frame : window->allFrames())
      if (frame->viewUUID().rfind("HideControl", 0) != 0) all.push_back(record(*frame));
  return resultWithArray(all);
}

ZPSyncResult ZPUI::JSWindow_Sync_getTopWebview(const json&) {
  auto window = appWindow();
  return resultWithJSON(recordOrNull(window ? window->getTopWebview() : nullptr));
}

ZPSyncResult ZPUI::JSWindow_Sync_getLaunchWebview(const json&) {
  // The first window in allFrames order whose kind is 0 is the answer; if there is none, the
  // result is null.
  if (auto window = appWindow())
    for (const auto& frame : window->allFrames())
      if (frame->kind() == 0) return resultWithJSON(record(*frame));
  return resultWithJSON(nullptr);
}

ZPSyncResult ZPUI::JSWindow_Sync_getSecondWebview(const json&) {
  auto app = appContext();
  return resultWithJSON(recordOrNull(app ? app->secondWebview() : nullptr));
}

ZPSyncResult ZPUI::JSWindow_Sync_getDisplayWebview(const json&) {
  auto window = appWindow();
  // Without an app window the answer is null, whereas JSWindow_Sync_enumWindow gives an empty
  // array.
  if (!window) return resultWithNull();
  auto shown = json::array();
  for (const auto& frame : window->getDisplayFrames()) shown.push_back(record(*frame));
  return resultWithArray(shown);
}

ZPSyncResult ZPUI::JSWindow_Sync_currentWebview(const json& args) {
  return resultWithJSON(recordOrNull(targetWindow(args)));
}

ZPSyncResult ZPUI::JSWindow_Sync_getSelfWindow(const json& args) {
  auto frame = targetWindow(args);
  if (!frame) return std::nullopt;
  // Ids and names are chosen by pages: escaped, so the text stays one script object.
  const std::string name = frame->viewName() ? ZPUISingleQuotedEscape(*frame->viewName()) : "(null)";
  // For uuid w1 without a name the text is {'uuid':'w1', 'id':'(null)'}: a missing name becomes a
  // string, not a script null.
  return "{'uuid':'" + ZPUISingleQuotedEscape(frame->frameID()) + "', 'id':'" + name + "'}";
}

ZPSyncResult ZPUI::JSWindow_Sync_findWindowByName(const json& args) {
  auto window = appWindow();
  if (!window || !args.is_array() || args.size() < 2) return resultWithJSON(nullptr);
  return resultWithJSON(recordOrNull(window->getFrameByName(P::stringValueOrNone(param(args, 0)))));
}

ZPSyncResult ZPUI::JSWindow_Sync_opener(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  // A window whose belongTo() is 4 is reported as having no opener even if it holds an opener id.
  // The id is resolved at the time of the call, so an opener that can't be found also gives null.
  if (!window || !frame || !frame->opener() || frame->belongTo() == 4) return resultWithJSON(nullptr);
  return resultWithJSON(recordOrNull(window->getFrameByIDWithOutClosing(*frame->opener())));
}

ZPSyncResult ZPUI::JSWindow_Sync_opened(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  if (!window || !frame) return resultWithNull();
  return resultWithArray(window->getOpendFrameAllInfo(frame->frameID()));
}

ZPSyncResult ZPUI::JSWindow_Sync_parent(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  if (!window || !frame || !frame->parent()) return resultWithJSON(nullptr);
  return resultWithJSON(recordOrNull(window->getFrameByIDWithOutClosing(*frame->parent())));
}

ZPSyncResult ZPUI::JSWindow_Sync_children(const json& args) {
  auto children = json::array();
  auto window = appWindow();
  auto frame = targetWindow(args);
  if (!window || !frame) return resultWithArray(children);
  for (const auto& child : window->allFrames()) {
    // The link is read from the child's side, so all windows are scanned. An empty parent()
    // differs from any id, which skips windows without a parent too.
    if (child->parent() != frame->frameID()) continue;
    json item = json::object();
    if (child->viewName()) item[g_qlr_string_id] = *child->viewName();
    item["uuid"] = child->frameID();
    // User data that is not an object is replaced by an empty one, so a page can read members
    // without testing for null.
    item[kExtras] = child->userData().is_object() ? child->userData() : json::object();
    children.push_back(std::move(item));
  }
  return resultWithArray(children);
}

ZPSyncResult ZPUI::JSWindow_Sync_getOption(const json& args) {
  auto frame = targetWindow(args);
  if (!frame) return std::nullopt;
  // The function wrapper puts the JSON in expression position; evaluated alone, {"a":1} would be
  // read as a block and fail to parse.
  return "(function(){return " + vn_JSONText(frame->options()) + ";})();";
}

ZPSyncResult ZPUI::JSWindow_Sync_getUrl(const json& args) {
  if (!args.is_array() || args.empty()) return std::nullopt;
  auto frame = targetWindow(args);
  auto href = frame ? frame->currenLocationHref() : std::nullopt;
  // A missing window and a missing address both give empty text; only a call without arguments
  // gives no result.
  return resultWithString(href.value_or(""));
}

ZPSyncResult ZPUI::JSWindow_Sync_getTitle(const json& args) {
  if (!args.is_array() || args.empty()) return std::nullopt;
  auto frame = targetWindow(args);
  return resultWithString(frame && frame->docTitle() ? *frame->docTitle() : "");
}

ZPSyncResult ZPUI::JSWindow_Sync_isVisible(const json& args) {
  if (!args.is_array() || args.empty()) return resultWithNull();
  auto frame = targetWindow(args);
  // Not being hidden is not enough: a window without a superview, or with belongTo() equal to 0,
  // counts as not visible.
  const bool visible = frame && frame->view()->superview() && frame->belongTo() != 0 && !frame->view()->isHidden();
  return resultWithBool(visible);
}

ZPSyncResult ZPUI::JSWindow_Sync_evalJSSync(const json& args) {
  auto app = appContext();
  const auto& id = slot(args, 0);
  const auto& script = param(args, 0);
  if (!app || !id.is_string() || script.is_null()) return resultWithNull();
  // The main thread never waits: the page's script runs there.
  if (RunLoop::main().isMainThread()) return resultWithNull();

  // Held by shared_ptr because the caller can time out and return while the script is still
  // running. The blocks' own copies keep the semaphore and mutex alive for that late callback,
  // which references to locals would not.
  struct Shared {
    DispatchSemaphore done{0};
    std::mutex mutex;
    bool noWindow = false;
    std::optional<json> value;
  };
  auto shared = std::make_shared<Shared>();
  // A script that is not text is run as its JSON form, so the number 5 runs as "5".
  const std::string text = script.is_string() ? script.get<std::string>() : script.dump();
  // Windows are looked up on the main thread, which owns them.
  QLRCore::runInMainThread([app, frameID = id.get<std::string>(), text, shared] {
    auto frame = app->appWindow().getFrameByID(frameID);
    // A window of kind 4 is treated like one that was not found, and both lead to null rather than
    // undefined.
    if (!frame || frame->kind() == 4) {
      {
        // The inner braces release the mutex before the signal, so the woken caller does not run
        // into a lock still held here.
        std::lock_guard lock(shared->mutex);
        shared->noWindow = true;
      }
      shared->done.signal();
      return;
    }
    frame->evaluateJavaScript(text, [shared](std::optional<json> value, std::optional<NSError> error) {
      if (!error) {
        std::lock_guard lock(shared->mutex);
        shared->value = std::move(value);
      }
      // Signalled on error as well; otherwise a failing script would keep the caller waiting for
      // the whole time limit.
      shared->done.signal();
    });
  });
  std::optional<json> value;
  // After a timeout this block is skipped and value stays empty. A result that comes later is
  // written to Shared and goes away with its last owner.
  if (shared->done.wait(kEvalJSSyncTimeout)) {
    std::lock_guard lock(shared->mutex);
    if (shared->noWindow) return resultWithNull();
    value = shared->value;
  }
  // Reached with no value after a timeout, a script error or a script that returned nothing.
  if (!value) return resultWithUndefined();
  if (value->is_string()) return resultWithString(value->get<std::string>());
  // Script booleans reach the platform as numbers that remember they were booleans.
  if (value->is_boolean()) return resultWithNubmer(*NSNumber::numberWithBool(value->get<bool>()));
  // Integers must be tested before is_number(), which is true for them as well and would send 7 as
  // a double.
  if (value->is_number_integer()) return resultWithNubmer(*NSNumber::numberWithLongLong(value->get<int64_t>()));
  if (value->is_number()) return resultWithNubmer(*NSNumber::numberWithDouble(value->get<double>()));
  if (value->is_array()) return resultWithArray(*value);
  if (value->is_object()) return resultWithJSON(*value);
  return resultWithUndefined();
}


void registerZPUIQueryActions(ClassBuilder<ZPUI>& builder) {
  using S = ZPUI;
  builder.method("JSWindow_Sync_enumWindow:", &S::JSWindow_Sync_enumWindow);
  builder.method("JSWindow_Sync_getTopWebview:", &S::JSWindow_Sync_getTopWebview);
  builder.method("JSWindow_Sync_getLaunchWebview:", &S::JSWindow_Sync_getLaunchWebview);
  builder.method("JSWindow_Sync_getSecondWebview:", &S::JSWindow_Sync_getSecondWebview);
  builder.method("JSWindow_Sync_getDisplayWebview:", &S::JSWindow_Sync_getDisplayWebview);
  builder.method("JSWindow_Sync_currentWebview:", &S::JSWindow_Sync_currentWebview);
  builder.method("JSWindow_Sync_getSelfWindow:", &S::JSWindow_Sync_getSelfWindow);
  builder.method("JSWindow_Sync_findWindowByName:", &S::JSWindow_Sync_findWindowByName);
  builder.method("JSWindow_Sync_opener:", &S::JSWindow_Sync_opener);
  builder.method("JSWindow_Sync_opened:", &S::JSWindow_Sync_opened);
  builder.method("JSWindow_Sync_parent:", &S::JSWindow_Sync_parent);
  builder.method("JSWindow_Sync_children:", &S::JSWindow_Sync_children);
  builder.method("JSWindow_Sync_getOption:", &S::JSWindow_Sync_getOption);
  builder.method("JSWindow_Sync_getUrl:", &S::JSWindow_Sync_getUrl);
  builder.method("JSWindow_Sync_getTitle:", &S::JSWindow_Sync_getTitle);
  builder.method("JSWindow_Sync_isVisible:", &S::JSWindow_Sync_isVisible);
  builder.method("JSWindow_Sync_evalJSSync:", &S::JSWindow_Sync_evalJSSync);
}
