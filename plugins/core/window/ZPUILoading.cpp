/*
 * Carries out page requests to load, script, reload and navigate a window. Each action finds its
 * frame from the window id in the first argument slot, reads its parameters from the second, and
 * does nothing when the window is unknown. The work is then passed to the frame or its web engine.
 * Actions that start a new load or reload stop the running one first. Only the two history queries
 * answer, through a callback id; the other actions are silent even when they refuse their
 * arguments.
 */
#include "plugins/core/window/ZPUI.h"

#include <nlohmann/json.hpp>

#include <iconv.h>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "plugins/core/window/ZPUIActions.h"

using json = nlohmann::json;
using P = ZPPluginParamHelper;
using namespace zpui;

namespace {
// UTF-8 text in the character set an IANA name stands for; empty when the name is unknown
// or the text cannot be written in it.
std::optional<std::vector<uint8_t>> encodeText(const std::string& text, const std::string& ianaName) {
  // iconv_open takes the target character set first and the source second.
  iconv_t cd = iconv_open(ianaName.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Four bytes for each input byte plus 16 spare, so text of 5 bytes gets 36. Should that not be
  // enough, iconv reports an error and the function returns nothing, not a cut-off text.
  std::vector<uint8_t> out(text.size() * 4 + 16);
  // iconv wants a non-const pointer but does not write to the input.
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* to = reinterpret_cast<char*>(out.data());
  size_t outLeft = out.size();
  const size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
  // Closed before the result is checked, so the descriptor is released on the failure path too.
  iconv_close(cd);
  if (done == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}
}  // namespace

// ---- loading and script --------------------------------------------------------------------

void ZPUI::JSWindow_load(const json& args) {
  auto frame = targetWindow(args);
  if (!frame || !args.is_array() || args.size() < 2 || !param(args, 0).is_string()) return;
  auto baseUrl = P::stringValueOrNone(param(args, 1));
  // The page passes the address of a document, while relative paths are resolved from the level
  // above it.
  if (baseUrl) baseUrl = JLPathUtil::getUpOneLevelUrl(*baseUrl);
  const auto& headers = param(args, 2);
  frame->webEngine().stopLoading();
  // Headers that are not an object count as none given; the page is still loaded.
  frame->loadPage(param(args, 0).get<std::string>(), baseUrl,
                  headers.is_object() ? std::optional<json>(headers) : std::nullopt);
}

void ZPUI::JSWindow_evalJS(const json& args) {
  auto frame = targetWindow(args);
  if (!frame || !args.is_array() || args.size() < 2) return;
  const auto& script = param(args, 0);
  // A null script is ignored. Other values that are not strings run as their JSON text, so the
  // number 5 is evaluated as "5".
  if (script.is_null()) return;
  frame->evaluateJavaScript(script.is_string() ? script.get<std::string>() : script.dump());
}

void ZPUI::JSWindow_loadData(const json& args) {
  const auto& options = param(args, 1);
  std::optional<std::string> baseURL;
  // Used when the page gives no options or leaves these entries out.
  std::string mimeType = "text/html", encoding = "utf-8";
  if (options.is_object()) {
    baseURL = P::stringValueOrNone(P::member(options, "baseURL"));
    mimeType = P::getStringValueInDict(options, "mimeType", mimeType);
    encoding = P::getStringValueInDict(options, "encoding", encoding);
  }
  auto frame = targetWindow(args);
  if (!frame || !args.is_array() || args.size() < 2 || !param(args, 0).is_string()) return;
  // The running load is stopped before the text is converted, so with an unknown character set the
  // window keeps what it had loaded so far and nothing new follows.
  frame->webEngine().stopLoading();
  auto data = encodeText(param(args, 0).get<std::string>(), encoding);
  if (!data) return;
  // The encoding name goes along with the bytes, as the engine must decode them with the same
  // character set they were just written in.
  frame->loadData(std::move(*data), mimeType, encoding, baseURL);
}

// The second slot must be present although its contents are not read; stop, back and forward have
// the same condition.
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
  // With this network type a remote page is not requested again. Observers get the load-failed
  // notification with the frame as its object, just as they would hear of a failed load. Local
  // pages are reloaded regardless, and so are remote ones when there is no core to ask.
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

// The answer is the integer 1 or 0, not a boolean. Without a callback id there is nowhere to send
// it, so the engine is not asked.
void ZPUI::JSWindow_canBack(const json& args) {
  auto frame = targetWindow(args);
  const auto callbackId = P::stringValueOrNone(param(args, 0));
  if (!frame || !callbackId) return;
  toCallback(*callbackId,
             QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, int64_t(frame->webEngine().canGoBack() ? 1 : 0))
                 .toJSONString());
}

void ZPUI::JSWindow_canForward(const json& args) {
  auto frame = targetWindow(args);
  const auto callbackId = P::stringValueOrNone(param(args, 0));
  if (!frame || !callbackId) return;
  toCallback(*callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK,
                                                            int64_t(frame->webEngine().canGoForward() ? 1 : 0))
                              .toJSONString());
}


void ZPUI::JSWindow_test(const json& args) {
  auto frame = targetWindow(args);
  if (frame && args.is_array() && args.size() >= 2) frame->test(param(args, 0));
}

void registerZPUILoadingActions(ClassBuilder<ZPUI>& builder) {
  using S = ZPUI;
  // The registered names end in a colon, which the C++ method names do not have.
  builder.method("JSWindow_load:", &S::JSWindow_load);
  builder.method("JSWindow_evalJS:", &S::JSWindow_evalJS);
  builder.method("JSWindow_loadData:", &S::JSWindow_loadData);
  builder.method("JSWindow_reload:", &S::JSWindow_reload);
  builder.method("JSWindow_clear:", &S::JSWindow_clear);
  builder.method("JSWindow_stop:", &S::JSWindow_stop);
  builder.method("JSWindow_back:", &S::JSWindow_back);
  builder.method("JSWindow_forward:", &S::JSWindow_forward);
  builder.method("JSWindow_canBack:", &S::JSWindow_canBack);
  builder.method("JSWindow_canForward:", &S::JSWindow_canForward);
  builder.method("JSWindow_test:", &S::JSWindow_test);
}
