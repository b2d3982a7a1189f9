/*
 * Turns page commands into method calls on the window plugin or on a native view it holds. A
 * command's action name becomes a selector, which is looked up among the methods registered at the
 * end, so an action can be called once its registration has run. Shared helpers find the target
 * window, build the records pages receive and attach native views to frames. When the plugin's own
 * page closes, the frame and app references are dropped, and the helpers that need an app then
 * return null.
 */
#include "plugins/core/window/ZPUI.h"

#include <nlohmann/json.hpp>

#include "plugins/core/window/ZPUIActions.h"
#include "platform/core/engine/QLRCoreAnimation.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIView.h"

using json = nlohmann::json;
using P = ZPPluginParamHelper;
using namespace zpui;

namespace {
// The action name replaces the placeholder: "NWindow" becomes "JSWindow_NWindow:" here and
// "JSWindow_Sync_NWindow:" in the synchronous form. The fixed prefix limits window actions to
// methods registered under it.
constexpr const char* kActionFormat = "JSWindow_%@:";
constexpr const char* kSyncActionFormat = "JSWindow_Sync_%@:";

bool isWindowFeature(const json& feature) {
  return feature.is_string() && (feature == "UI" || feature == "NWindow" || feature == "WebviewGroup");
}
}  // namespace

// Prepares text to stand between single quotes in script. One pass over the bytes means that added
// backslashes are not escaped again: it's becomes it\'s.
std::string ZPUISingleQuotedEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        // U+2028 and U+2029 end a line in script too.
        if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// ---- entry points ---------------------------------------------------------------------

bool ZPUI::execMethod(const ZPMethod& command) {
  const auto& feature = command.getArgumentAtIndex(0);
  const auto& action = command.getArgumentAtIndex(1);
  const auto& args = command.getArgumentAtIndex(2);
  if (!action.is_string()) return false;
  const std::string name = action.get<std::string>();
  if (isWindowFeature(feature)) {
    const std::string selector = selectorFromFormat(kActionFormat, name);
    // The send reports whether a method of this form ran. If none did, the same selector is tried
    // in the form that returns an answer.
    if (sendMessage<void, const json&>(*this, selector, args)) return true;
    // The answering actions are sent too; their answers reach pages through NViewsyncExecMethod.
    return sendMessage<ZPSyncResult, const json&>(*this, selector, args).has_value();
  }
  // For other features the first argument names a view held by this plugin, and the action goes to
  // that view without the window prefix.
  const auto& viewId = slot(args, 0);
  if (!viewId.is_string()) return false;
  auto view = m_pWindowAppendView.find(viewId.get<std::string>());
  if (view == m_pWindowAppendView.end() || !view->second) return false;
  return sendMessage<void, const json&>(*view->second, selectorFromFormat("%@:", name), slot(args, 1));
}

ZPSyncResult ZPUI::syncExecMethod(const ZPMethod& command) {
  const auto& action = command.getArgumentAtIndex(1);
  if (!isWindowFeature(command.getArgumentAtIndex(0)) || !action.is_string()) return std::nullopt;
  auto answer = sendMessage<ZPSyncResult, const json&>(
      *this, selectorFromFormat(kSyncActionFormat, action.get<std::string>()), command.getArgumentAtIndex(2));
  // The outer optional is empty when no method ran, the inner one when the method had no answer.
  // The caller gets no value in both cases.
  return answer ? *answer : std::nullopt;
}

ZPSyncResult ZPUI::NViewsyncExecMethod(const ZPMethod& command) {
  // The selector is used exactly as given, with no prefix or colon added, so it must already be
  // complete.
  const auto& selector = command.getArgumentAtIndex(2);
  if (!selector.is_string()) return std::nullopt;
  auto answer = sendMessage<ZPSyncResult, const json&>(*this, selector.get<std::string>(), command.getArgumentAtIndex(3));
  return answer ? *answer : std::nullopt;
}

// ---- helpers ----------------------------------------------------------------------------

json ZPUI::warp(const std::string& uuid, const std::optional<std::string>& name, const json& param) {
  json out = json::object();
  out["uuid"] = uuid;
  out["id"] = name ? json(*name) : json(nullptr);
  // Extras that are not an object become an empty one, so a page can read fields from them in any
  // case.
  out[kExtras] = param.is_object() ? param : json::object();
  return out;
}

json ZPUI::record(const QLRCoreAppFrame& frame) { return warp(frame.frameID(), frame.viewName(), frame.userData()); }

json ZPUI::recordOrNull(const std::shared_ptr<QLRCoreAppFrame>& frame) { return frame ? record(*frame) : json(nullptr); }

QLRCoreAppWindow* ZPUI::appWindow() const {
  auto app = appContext();
  return app ? &app->appWindow() : nullptr;
}

std::shared_ptr<QLRCoreAppFrame> ZPUI::targetWindow(const json& args) const {
  auto window = appWindow();
  const auto& id = slot(args, 0);
  if (!window || !id.is_string()) return nullptr;
  return window->getFrameByIDWithOutClosing(id.get<std::string>());
}

std::shared_ptr<UIView> ZPUI::getNativeViewInExtras(const json& extras, const std::string& key) {
  const auto& capture = P::member(extras, key);
  if (!capture.is_object()) return nullptr;
  const auto uuid = P::stringValueOrNone(P::member(capture, "__uuid__"));
  auto app = appContext();
  if (!uuid || !app) return nullptr;
  auto nativeObj = app->pluginFor(JSFrameContext(), "NativeObj");
  if (!nativeObj) return nullptr;
  using Lookup = std::shared_ptr<UIView>;
  auto view = sendMessage<Lookup, const std::string&>(*nativeObj, "__getNativeViewById:", *uuid);
  // The same id is tried first as a native view id and then as a script id. The second lookup also
  // runs when the first finds no view.
  if (!view || !*view) view = sendMessage<Lookup, const std::string&>(*nativeObj, "__getNativeViewByJSId:", *uuid);
  return view ? *view : nullptr;
}

void ZPUI::attachCaptureView(const std::shared_ptr<QLRCoreAppFrame>& frame, const json& extras, bool unhide) {
  auto capture = getNativeViewInExtras(extras, "capture");
  if (!capture) return;
  // The view is asked to leave its current place first. If it still has a superview after that, it
  // is left where it is and not attached to the frame.
  sendMessage<void>(*capture, "removeFormUIStrack");
  if (capture->superview()) return;
  frame->appendFllowNView(capture);
  if (unhide && capture->isHidden()) capture->setHidden(false);
}

// ---- delegate and hooks -----------------------------------------------------------------------

void ZPUI::animationDidEnd(const std::shared_ptr<QLRCoreAppFrame>&, bool, const std::string& context) {
  // The animation's context carries the callback id; an empty one means that nobody waits for the
  // end.
  if (!context.empty()) toCallback(context, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK).toJSONString());
}

ZPUI::~ZPUI() {
  // Both registrations are keyed by this object's address, so they must go before the address
  // stops being valid.
  QLRCoreAnimation::Instance().unTrackDelegate(this);
  NSNotificationCenter::defaultCenter().removeObserver(this, QLRCoreAppFrameRefreshTableHeaderEndNotificationKey);
}

void ZPUI::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  auto self = JSFrameContext();
  if (!frame || !self || frame != self) return;
  // The show delegate is removed while the frame can still lead to its window; the references are
  // cleared after that. Other frames' closings were turned away above.
  if (auto window = self->winContext()) window->removeShowDelegate(this);
  setJSFrameContext(nullptr);
  setAppContext(nullptr);
}

void registerZPUI(ClassTable& table) {
  using S = ZPUI;
  // The entry points and the action groups share one builder, so the selectors built in execMethod
  // are found on this same class.
  auto builder = table.add<ZPUI>("ZPUI", "ZPPlugin");
  builder.method("execMethod:", &S::execMethod)
      .method("syncExecMethod:", &S::syncExecMethod)
      .method("NViewsyncExecMethod:", &S::NViewsyncExecMethod);
  registerZPUIWindowActions(builder);
  registerZPUILoadingActions(builder);
  registerZPUIQueryActions(builder);
  registerZPUIServiceActions(builder);
  registerZPUIEventActions(builder);
  registerZPUITitleBarActions(builder);
  registerZPUIGroupActions(builder);
  registerZPUINativeViewActions(builder);
}
