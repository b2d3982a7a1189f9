#include "plugins/core/window/ZPUI.h"

#include <cmath>
#include <cerrno>
#include <cstdlib>

#include <iconv.h>

#include <nlohmann/json.hpp>

#include "platform/core/H5CoreWebviewCreateOptins.h"
#include "platform/core/H5WebviewStyleDiff.h"
#include "platform/core/JLPathUtil.h"
#include "platform/core/JSONText.h"
#include "platform/core/QLRCore.h"
#include "platform/core/QLRCoreApp.h"
#include "platform/core/QLRCoreAppFrame.h"
#include "platform/core/QLRCoreAppWindow.h"
#include "platform/core/QLRCoreNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/core/QLRStringConstants.h"
#include "platform/core/QLRWebEngine.h"
#include "platform/core/ZPPluginParamHelper.h"
#include "platform/foundation/RunLoop.h"
#include <mutex>
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIView.h"

using json = nlohmann::json;
using P = ZPPluginParamHelper;

namespace {
constexpr const char* kActionFormat = "JSWindow_%@:";
constexpr const char* kSyncActionFormat = "JSWindow_Sync_%@:";
constexpr const char* kExtras = "extras";
constexpr const char* kNone = "none";
// The platform's single-precision 0.3 s.
constexpr double kDefaultShowDuration = static_cast<double>(0.3f);

bool isWindowFeature(const json& feature) {
  return feature.is_string() && (feature == "UI" || feature == "NWindow" || feature == "WebviewGroup");
}

const json& slot(const json& args, size_t index) { return P::at(args, index); }
// Parameter i of slot 1, or null.
const json& param(const json& args, size_t index) {
  static const json absent;
  const auto& params = slot(args, 1);
  return params.is_array() ? P::at(params, index) : absent;
}
std::optional<std::string> stringOrNone(const json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

// A text's single-precision value as the platform reads one: its leading number, else 0.
float floatValueOf(const json& value) {
  if (value.is_string()) return std::strtof(value.get<std::string>().c_str(), nullptr);
  if (value.is_boolean()) return value.get<bool>() ? 1.f : 0.f;
  return static_cast<float>(value.get<double>());
}
double secondsFrom(float milliseconds) {
  const double seconds = static_cast<double>(milliseconds / 1000.f);
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}
// UTF-8 text in the character set an IANA name stands for; empty when the name is unknown
// or the text cannot be written in it.
std::optional<std::vector<uint8_t>> encodeText(const std::string& text, const std::string& ianaName) {
  iconv_t cd = iconv_open(ianaName.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::vector<uint8_t> out(text.size() * 4 + 16);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* to = reinterpret_cast<char*>(out.data());
  size_t outLeft = out.size();
  const size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}
}  // namespace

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
    if (sendMessage<void, const json&>(*this, selector, args)) return true;
    // The answering actions are sent too; their answers reach pages through NViewsyncExecMethod.
    return sendMessage<ZPSyncResult, const json&>(*this, selector, args).has_value();
  }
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
  return answer ? *answer : std::nullopt;
}

ZPSyncResult ZPUI::NViewsyncExecMethod(const ZPMethod& command) {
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

// ---- window life cycle -------------------------------------------------------------------

void ZPUI::JSWindow_NWindow(const json& args) {
  auto core = QLRCore::Instance();
  if (core && core->runMode() == 1) return;
  JSWindow_NWindow(args, true);
}

std::shared_ptr<QLRCoreAppFrame> ZPUI::JSWindow_NWindow(const json& args, bool withImmediatelyLoad) {
  auto app = appContext();
  if (!app || !args.is_array() || args.size() < 2 || !slot(args, 0).is_string()) return nullptr;
  const auto url = stringOrNone(param(args, 0));
  const json& styles = param(args, 1);
  const auto callbackId = stringOrNone(param(args, 2));
  auto baseUrl = stringOrNone(param(args, 3));
  if (baseUrl) baseUrl = JLPathUtil::getUpOneLevelUrl(*baseUrl);
  json extras;
  if (slot(args, 1).is_array() && slot(args, 1).size() >= 5 && param(args, 4).is_object()) {
    extras = param(args, 4);
    extras.erase(g_qlr_string_id);
  }
  H5CoreWebviewCreateOptins options;
  options.baseUrl = baseUrl;
  options.UUID = slot(args, 0).get<std::string>();
  options.styels = styles.is_object() ? styles : json::object();
  auto self = JSFrameContext();
  if (self) options.openedWebviewId = self->frameID();
  options.immediatelyLoad = withImmediatelyLoad;
  auto window = app->createWebview(url, options);
  if (!window) return nullptr;
  window->setUserData(extras);
  if (self) {
    if (callbackId) window->callBackHash()[self->frameID()] = *callbackId;
    else window->callBackHash().erase(self->frameID());
  }
  return window;
}

void ZPUI::JSWindow_show(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  if (!window || !frame || frame->belongTo() == 4) return;
  auto view = frame->view();
  if (view->superview() && frame->belongTo() == 0) view->removeFromSuperview();

  std::string anitype;
  double duration = kDefaultShowDuration;
  std::optional<std::string> name, callbackId;
  const auto& params = slot(args, 1);
  if (params.is_array()) {
    anitype = P::getStringValue(param(args, 0), "");
    const auto& ms = param(args, 1);
    duration = P::isNumber(ms) || ms.is_string() ? secondsFrom(floatValueOf(ms)) : frame->duration();
    name = stringOrNone(param(args, 2));
    if (params.size() >= 4) callbackId = stringOrNone(param(args, 3));
  }
  auto assign = window->getFrameByName(name);
  auto self = selfAs<ZPUI>();
  const std::string context = callbackId.value_or("");
  if (view->superview() && !view->isHidden()) {
    view->removeFromSuperview();
    window->showFrame(frame);
    if (!window->delayShowFrame(frame)) animationDidEnd(frame, true, context);
  } else {
    view->removeFromSuperview();
    view->setHidden(false);
    window->showFrame(frame, anitype, duration, assign, nullptr, self, context);
  }
  view->setNeedsDisplay();
}

void ZPUI::JSWindow_showBehind(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  const auto behindId = stringOrNone(param(args, 1));
  if (!window || !frame || !behindId) return;
  if (frame->view()->superview()) window->removeFrameFromParent(frame);
  window->showFrame(frame, kNone, 0, nullptr, window->getFrameByIDWithOutClosing(*behindId), nullptr, "");
}

namespace {
struct HideParams {
  std::string anitype;
  double duration;
};
// Hide and close take exactly two slots; the duration is a number of milliseconds only.
std::optional<HideParams> hideParams(const json& args, const QLRCoreAppFrame& frame) {
  if (!args.is_array() || args.size() != 2) return std::nullopt;
  HideParams out{"", frame.duration()};
  if (slot(args, 1).is_array()) {
    out.anitype = P::getStringValue(param(args, 0), "");
    if (P::isNumber(param(args, 1))) out.duration = secondsFrom(floatValueOf(param(args, 1)));
  }
  return out;
}
}  // namespace

void ZPUI::JSWindow_hide(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  if (!window || !frame || frame->belongTo() == 4) return;
  auto hide = hideParams(args, *frame);
  if (hide) window->hideFrame(frame, hide->anitype, hide->duration);
}

void ZPUI::JSWindow_close(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  if (!window || !frame || frame->belongTo() == 4) return;
  auto hide = hideParams(args, *frame);
  if (!hide) return;
  frame->setPreventLayout(true);
  window->closeFrame(frame, hide->anitype, hide->duration);
}

void ZPUI::JSWindow_setVisible(const json& args) {
  auto window = appWindow();
  if (!window) return;
  window->setFrame(targetWindow(args), P::getBoolValue(param(args, 0), false));
}

void ZPUI::JSWindow_setContentVisible(const json& args) {
  auto frame = targetWindow(args);
  const auto& visible = param(args, 0);
  if (!frame || !P::isNumber(visible)) return;
  frame->webEngine().webview()->setHidden(!P::getBoolValue(visible, true));
}

void ZPUI::JSWindow_setOption(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
  if (!window || !frame) return;
  json styles = json::object();
  bool layoutChanged = false;
  if (param(args, 0).is_object()) {
    styles = param(args, 0);
    layoutChanged = H5WebviewStyleDiff::diffWithOldSytles(styles, frame->options()).hasLayoutChange();
    frame->setOptions(styles);
  }
  if (frame->parent()) {
    if (auto parent = window->getFrameByIDWithOutClosing(*frame->parent())) {
      parent->setNViewSuperView(frame, styles.contains("position") || styles.contains("dock"));
      if (layoutChanged) parent->layoutChildren();
      return;
    }
  }
  static const char* const kPlaceKeys[] = {"background", "bottom", "height", "left", "margin",
                                           "opacity", "right", "top", "width"};
  for (const char* key : kPlaceKeys) {
    if (!styles.contains(key)) continue;
    frame->NWindowShowSetOptionAnimationDestLayoutRect(window->contentView()->bounds());
    return;
  }
}

// ---- loading and script --------------------------------------------------------------------

void ZPUI::JSWindow_load(const json& args) {
  auto frame = targetWindow(args);
  if (!frame || !args.is_array() || args.size() < 2 || !param(args, 0).is_string()) return;
  auto baseUrl = stringOrNone(param(args, 1));
  if (baseUrl) baseUrl = JLPathUtil::getUpOneLevelUrl(*baseUrl);
  const auto& headers = param(args, 2);
  frame->loadPage(param(args, 0).get<std::string>(), baseUrl,
                  headers.is_object() ? std::optional<json>(headers) : std::nullopt);
}

void ZPUI::JSWindow_evalJS(const json& args) {
  auto frame = targetWindow(args);
  if (!frame || !args.is_array() || args.size() < 2) return;
  const auto& script = param(args, 0);
  if (script.is_null()) return;
  frame->evaluateJavaScript(script.is_string() ? script.get<std::string>() : script.dump());
}

void ZPUI::JSWindow_loadData(const json& args) {
  const auto& options = param(args, 1);
  std::optional<std::string> baseURL;
  std::string mimeType = "text/html", encoding = "utf-8";
  if (options.is_object()) {
    baseURL = stringOrNone(P::member(options, "baseURL"));
    mimeType = P::getStringValueInDict(options, "mimeType", mimeType);
    encoding = P::getStringValueInDict(options, "encoding", encoding);
  }
  auto frame = targetWindow(args);
  if (!frame || !args.is_array() || args.size() < 2 || !param(args, 0).is_string()) return;
  frame->webEngine().stopLoading();
  auto data = encodeText(param(args, 0).get<std::string>(), encoding);
  if (!data) return;
  frame->loadData(std::move(*data), mimeType, encoding, baseURL);
}

void ZPUI::JSWindow_clear(const json& args) {
  auto frame = targetWindow(args);
  if (frame && args.is_array() && args.size() >= 2) frame->rebulidWebViewWithOptions(nullptr);
}

void ZPUI::JSWindow_reload(const json& args) {
  auto frame = targetWindow(args);
  if (!frame || !args.is_array() || args.size() < 2) return;
  auto& engine = frame->webEngine();
  engine.stopLoading();
  const std::string url = engine.requestURL();
  const bool isFile = url.rfind("file:", 0) == 0 || url.find("://") == std::string::npos;
  auto core = QLRCore::Instance();
  if (!isFile && core && core->netInfo().netType == 1) {
    NSNotificationCenter::defaultCenter().postNotificationName(QLRCoreAppFrameLoadFailedNotificationKey, frame);
    return;
  }
  frame->reload();
}

void ZPUI::JSWindow_stop(const json& args) {
  auto frame = targetWindow(args);
  if (frame && args.is_array() && args.size() >= 2) frame->webEngine().stopLoading();
}

void ZPUI::JSWindow_back(const json& args) {
  auto frame = targetWindow(args);
  if (frame && args.is_array() && args.size() >= 2) frame->webEngine().goBack();
}

void ZPUI::JSWindow_forward(const json& args) {
  auto frame = targetWindow(args);
  if (frame && args.is_array() && args.size() >= 2) frame->webEngine().goForward();
}

void ZPUI::JSWindow_canBack(const json& args) {
  auto frame = targetWindow(args);
  const auto callbackId = stringOrNone(param(args, 0));
  if (!frame || !callbackId) return;
  toCallback(*callbackId,
             QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, int64_t(frame->webEngine().canGoBack() ? 1 : 0))
                 .toJSONString());
}

void ZPUI::JSWindow_canForward(const json& args) {
  auto frame = targetWindow(args);
  const auto callbackId = stringOrNone(param(args, 0));
  if (!frame || !callbackId) return;
  toCallback(*callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK,
                                                            int64_t(frame->webEngine().canGoForward() ? 1 : 0))
                              .toJSONString());
}

// ---- synchronous queries -------------------------------------------------------------------

ZPSyncResult ZPUI::JSWindow_Sync_enumWindow(const json&) {
  auto all = json::array();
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
  return "{'uuid':'" + ZPUISingleQuotedEscape(frame->frameID()) + "', 'id':'" + name + "'}";
}

ZPSyncResult ZPUI::JSWindow_Sync_findWindowByName(const json& args) {
  auto window = appWindow();
  if (!window || !args.is_array() || args.size() < 2) return resultWithJSON(nullptr);
  return resultWithJSON(recordOrNull(window->getFrameByName(stringOrNone(param(args, 0)))));
}

ZPSyncResult ZPUI::JSWindow_Sync_opener(const json& args) {
  auto window = appWindow();
  auto frame = targetWindow(args);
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
    if (child->parent() != frame->frameID()) continue;
    json item = json::object();
    if (child->viewName()) item[g_qlr_string_id] = *child->viewName();
    item["uuid"] = child->frameID();
    item[kExtras] = child->userData().is_object() ? child->userData() : json::object();
    children.push_back(std::move(item));
  }
  return resultWithArray(children);
}

ZPSyncResult ZPUI::JSWindow_Sync_getOption(const json& args) {
  auto frame = targetWindow(args);
  if (!frame) return std::nullopt;
  return "(function(){return " + vn_JSONText(frame->options()) + ";})();";
}

ZPSyncResult ZPUI::JSWindow_Sync_getUrl(const json& args) {
  if (!args.is_array() || args.empty()) return std::nullopt;
  auto frame = targetWindow(args);
  return resultWithString(frame && frame->currenLocationHref() ? *frame->currenLocationHref() : "");
}

ZPSyncResult ZPUI::JSWindow_Sync_getTitle(const json& args) {
  if (!args.is_array() || args.empty()) return std::nullopt;
  auto frame = targetWindow(args);
  return resultWithString(frame && frame->docTitle() ? *frame->docTitle() : "");
}

ZPSyncResult ZPUI::JSWindow_Sync_isVisible(const json& args) {
  if (!args.is_array() || args.empty()) return resultWithNull();
  auto frame = targetWindow(args);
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

  struct Shared {
    DispatchSemaphore done{0};
    std::mutex mutex;
    bool noWindow = false;
    std::optional<json> value;
  };
  auto shared = std::make_shared<Shared>();
  const std::string text = script.is_string() ? script.get<std::string>() : script.dump();
  // Windows are looked up on the main thread, which owns them.
  QLRCore::runInMainThread([app, frameID = id.get<std::string>(), text, shared] {
    auto frame = app->appWindow().getFrameByID(frameID);
    if (!frame || frame->kind() == 4) {
      {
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
      shared->done.signal();
    });
  });
  std::optional<json> value;
  if (shared->done.wait(kEvalJSSyncTimeout)) {
    std::lock_guard lock(shared->mutex);
    if (shared->noWindow) return resultWithNull();
    value = shared->value;
  }
  if (!value) return resultWithUndefined();
  if (value->is_string()) return resultWithString(value->get<std::string>());
  if (value->is_number_integer()) return resultWithInt(value->get<int64_t>());
  if (value->is_number()) return resultWithDouble(value->get<double>());
  if (value->is_array()) return resultWithArray(*value);
  if (value->is_object()) return resultWithJSON(*value);
  return resultWithUndefined();
}

// ---- delegate and hooks -----------------------------------------------------------------------

void ZPUI::animationDidEnd(const std::shared_ptr<QLRCoreAppFrame>&, bool, const std::string& context) {
  if (!context.empty()) toCallback(context, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK).toJSONString());
}

void ZPUI::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  auto self = JSFrameContext();
  if (!frame || !self || frame != self) return;
  setJSFrameContext(nullptr);
  setAppContext(nullptr);
}

void registerZPUI(ClassTable& table) {
  using S = ZPUI;
  table.add<ZPUI>("ZPUI", "ZPPlugin")
      .method("execMethod:", &S::execMethod)
      .method("syncExecMethod:", &S::syncExecMethod)
      .method("NViewsyncExecMethod:", &S::NViewsyncExecMethod)
      .method("JSWindow_NWindow:", static_cast<void (S::*)(const json&)>(&S::JSWindow_NWindow))
      .method("JSWindow_show:", &S::JSWindow_show)
      .method("JSWindow_showBehind:", &S::JSWindow_showBehind)
      .method("JSWindow_hide:", &S::JSWindow_hide)
      .method("JSWindow_close:", &S::JSWindow_close)
      .method("JSWindow_setVisible:", &S::JSWindow_setVisible)
      .method("JSWindow_setContentVisible:", &S::JSWindow_setContentVisible)
      .method("JSWindow_setOption:", &S::JSWindow_setOption)
      .method("JSWindow_load:", &S::JSWindow_load)
      .method("JSWindow_evalJS:", &S::JSWindow_evalJS)
      .method("JSWindow_loadData:", &S::JSWindow_loadData)
      .method("JSWindow_reload:", &S::JSWindow_reload)
      .method("JSWindow_clear:", &S::JSWindow_clear)
      .method("JSWindow_stop:", &S::JSWindow_stop)
      .method("JSWindow_back:", &S::JSWindow_back)
      .method("JSWindow_forward:", &S::JSWindow_forward)
      .method("JSWindow_canBack:", &S::JSWindow_canBack)
      .method("JSWindow_canForward:", &S::JSWindow_canForward)
      .method("JSWindow_Sync_enumWindow:", &S::JSWindow_Sync_enumWindow)
      .method("JSWindow_Sync_getTopWebview:", &S::JSWindow_Sync_getTopWebview)
      .method("JSWindow_Sync_getLaunchWebview:", &S::JSWindow_Sync_getLaunchWebview)
      .method("JSWindow_Sync_getSecondWebview:", &S::JSWindow_Sync_getSecondWebview)
      .method("JSWindow_Sync_getDisplayWebview:", &S::JSWindow_Sync_getDisplayWebview)
      .method("JSWindow_Sync_currentWebview:", &S::JSWindow_Sync_currentWebview)
      .method("JSWindow_Sync_getSelfWindow:", &S::JSWindow_Sync_getSelfWindow)
      .method("JSWindow_Sync_findWindowByName:", &S::JSWindow_Sync_findWindowByName)
      .method("JSWindow_Sync_opener:", &S::JSWindow_Sync_opener)
      .method("JSWindow_Sync_opened:", &S::JSWindow_Sync_opened)
      .method("JSWindow_Sync_parent:", &S::JSWindow_Sync_parent)
      .method("JSWindow_Sync_children:", &S::JSWindow_Sync_children)
      .method("JSWindow_Sync_getOption:", &S::JSWindow_Sync_getOption)
      .method("JSWindow_Sync_getUrl:", &S::JSWindow_Sync_getUrl)
      .method("JSWindow_Sync_getTitle:", &S::JSWindow_Sync_getTitle)
      .method("JSWindow_Sync_isVisible:", &S::JSWindow_Sync_isVisible)
      .method("JSWindow_Sync_evalJSSync:", &S::JSWindow_Sync_evalJSSync);
}
