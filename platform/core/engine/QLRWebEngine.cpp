/*
 * Runs a page's script in its own JavaScriptCore context and carries calls between that script and
 * the native core. The constructor makes the context, hangs the native functions on one global
 * object and then runs the bridge script that calls them. A page's call arrives as text, is parsed
 * into a page call and handed to the core; a synchronous answer returns as a string, and a refusal
 * becomes a script exception. The native functions find their frame through a weak pointer, so
 * each must cope with a frame that is gone. History and the web view are kept beside this, without
 * touching the context.
 */
#include "platform/core/engine/QLRWebEngine.h"

#include <cmath>
#include <memory>
#include <string_view>

#include <JavaScriptCore/JavaScript.h>

#include "platform/core/base/JSONParse.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/core/engine/QLRWebView.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/pageengine/NativePageEngine.h"
#include "platform/ui/UIView.h"

namespace {
// The page side of the bridge, put into every page before its own script.
constexpr const char* kBridgeScript = R"JS(
(function (g) {
  var callbacks = {};
  var next = 1;
  function argumentsText(args) { return args === undefined ? "null" : JSON.stringify(args); }
  g.__vexoBridge = {
    exec: function (feature, action, args) {
      __vexoNative.exec(String(feature), String(action), argumentsText(args));
    },
    execSync: function (feature, action, args) {
      return __vexoNative.execSync(String(feature), String(action), argumentsText(args));
    },
    callbackId: function (fn) { var id = "cb" + (next++); callbacks[id] = fn; return id; },
    on: function (id, fn) { callbacks[String(id)] = fn; },
    callback: function (id, result) {
      var fn = callbacks[id];
      if (!fn) return;
      if (!result || !result.keepCallback) delete callbacks[id];
      fn(result);
    }
  };
  function text(values) {
    return Array.prototype.map.call(values, function (v) {
      if (typeof v === "string") return v;
      try { var s = JSON.stringify(v); return s === undefined ? String(v) : s; } catch (e) { return String(v); }
    }).join(" ");
  }
  g.console = {};
  ["log", "info", "warn", "error", "debug"].forEach(function (level) {
    g.console[level] = function () { __vexoNative.log(level, text(arguments)); };
  });
})(this);
)JS";

// Hands `use` the string's UTF-8. The buffer is sized for the worst case, three bytes a
// character, and left unfilled: zeroing it cost more than parsing a long marker list. Short
// texts (feature and action names, most calls' arguments) take none from the heap.
template <class Use>
auto withUTF8(JSStringRef s, Use use) {
  // The size counts the terminating null. At three bytes a character, 170 characters need 511
  // bytes and stay in the local buffer, while 171 need 514 and go to the heap.
  const size_t max = JSStringGetMaximumUTF8CStringSize(s);
  char local[512];
  const auto heap = max > sizeof local ? std::make_unique_for_overwrite<char[]>(max) : nullptr;
  char* buffer = heap ? heap.get() : local;
  const size_t written = JSStringGetUTF8CString(s, buffer, max);
  // The written count includes the terminator, which is dropped here; zero means the conversion
  // failed and gives empty text. The view points into a buffer that dies on return, so `use` must
  // copy whatever it keeps.
  return use(std::string_view(buffer, written > 0 ? written - 1 : 0));
}

// The value as text, read by `use`.
template <class Use>
auto withValueText(JSContextRef ctx, JSValueRef value, Use use) {
  // Conversion runs the value's own toString and can fail, for example on a symbol or when
  // toString throws. The error is dropped and `use` sees empty text.
  JSStringRef s = JSValueToStringCopy(ctx, value, nullptr);
  if (!s) return use(std::string_view());
  auto out = withUTF8(s, use);
  JSStringRelease(s);
  return out;
}

std::string valueText(JSContextRef ctx, JSValueRef value) {
  return withValueText(ctx, value, [](std::string_view text) { return std::string(text); });
}

// The value's text parsed as JSON where it was converted, without a copy.
nlohmann::json parsedValueText(JSContextRef ctx, JSValueRef value) { return withValueText(ctx, value, vn_parseJSON); }

// The script value keeps its own hold on the characters, so the string can be released before
// returning.
JSValueRef makeString(JSContextRef ctx, const std::string& text) {
  JSStringRef s = JSStringCreateWithUTF8CString(text.c_str());
  JSValueRef v = JSValueMakeString(ctx, s);
  JSStringRelease(s);
  return v;
}

// Setting the slot is all that makes the script throw; the native function must still return some
// value afterwards.
void throwError(JSContextRef ctx, JSValueRef* exception, const std::string& message) {
  if (!exception) return;
  JSValueRef arg = makeString(ctx, message);
  *exception = JSObjectMakeError(ctx, 1, &arg, nullptr);
}

// An empty result means JSON has no form for the value, which differs from a JSON null. Plain
// values are converted directly, and objects and arrays go through JSON text.
std::optional<nlohmann::json> toJSON(JSContextRef ctx, JSValueRef value) {
  switch (JSValueGetType(ctx, value)) {
    case kJSTypeUndefined: return std::nullopt;
    case kJSTypeNull: return nlohmann::json(nullptr);
    case kJSTypeBoolean: return nlohmann::json(JSValueToBoolean(ctx, value));
    case kJSTypeNumber: {
      double d = JSValueToNumber(ctx, value, nullptr);
      // Whole numbers become integers, so 3.0 gives 3 while 1.5 stays a double. The bound lies
      // below 2^53, where doubles still hold every integer exactly, and it is tested first so that
      // the cast never sees NaN, infinity or a number too large for it.
      if (std::abs(d) < 9e15 && d == static_cast<double>(static_cast<int64_t>(d))) return nlohmann::json(static_cast<int64_t>(d));
      return nlohmann::json(d);
    }
    case kJSTypeString: return nlohmann::json(valueText(ctx, value));
    default: break;
  }
  JSObjectRef object = JSValueToObject(ctx, value, nullptr);
  if (!object || JSObjectIsFunction(ctx, object)) return std::nullopt;
  // This fails for an object that contains itself; the caller then gets no value rather than an
  // exception.
  JSStringRef json = JSValueCreateJSONString(ctx, value, 0, nullptr);
  if (!json) return std::nullopt;
  auto parsed = withUTF8(json, vn_parseJSON);
  JSStringRelease(json);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}
}  // namespace

// Its address is stored in each native function as private data, so it must stay in place for as
// long as the context lives.
struct QLRWebEngine::Impl {
  // Weak because the frame owns the engine: a strong pointer would keep both alive for good.
  std::weak_ptr<QLRCoreAppFrame> frame;
  JSGlobalContextRef context = nullptr;

  static Impl* of(JSObjectRef function) { return static_cast<Impl*>(JSObjectGetPrivate(function)); }

  // __vexoNative.exec / execSync(feature, action, argsText)
  static JSValueRef call(JSContextRef ctx, JSObjectRef function, size_t argc, const JSValueRef argv[],
                         JSValueRef* exception, bool sync) {
    Impl* self = of(function);
    auto frame = self ? self->frame.lock() : nullptr;
    auto core = QLRCore::Instance();
    // Fewer than three arguments can only come from a direct call, since the bridge script passes
    // three; it gets the same refusal as a missing frame or core.
    if (!frame || !core || argc < 3) {
      throwError(ctx, exception, "the bridge is not connected");
      return JSValueMakeUndefined(ctx);
    }
    PageCall call;
    call.page = frame->frameID();
    call.feature = valueText(ctx, argv[0]);
    call.action = valueText(ctx, argv[1]);
    call.args = parsedValueText(ctx, argv[2]);
    // The bridge sends "null" when the page gave no arguments, so null passes beside arrays such
    // as "[]". An object, a bare number or malformed text is refused before the core sees it.
    if (call.args.is_discarded() || !(call.args.is_array() || call.args.is_null())) {
      throwError(ctx, exception, "the arguments must be an array");
      return JSValueMakeUndefined(ctx);
    }
    call.sync = sync;
    // The call is moved away here, so the code below reads the `sync` parameter and not the field.
    auto answer = core->execPageCall(std::move(call));
    if (answer.error) {
      throwError(ctx, exception, *answer.error);
      return JSValueMakeUndefined(ctx);
    }
    // An asynchronous call returns undefined even if the core answered with text. A synchronous
    // one returns that text, or null when there is none.
    if (!sync) return JSValueMakeUndefined(ctx);
    return answer.syncText ? makeString(ctx, *answer.syncText) : JSValueMakeNull(ctx);
  }

  static JSValueRef exec(JSContextRef ctx, JSObjectRef function, JSObjectRef, size_t argc, const JSValueRef argv[],
                         JSValueRef* exception) {
    return call(ctx, function, argc, argv, exception, false);
  }
  static JSValueRef execSync(JSContextRef ctx, JSObjectRef function, JSObjectRef, size_t argc, const JSValueRef argv[],
                             JSValueRef* exception) {
    return call(ctx, function, argc, argv, exception, true);
  }
  static JSValueRef log(JSContextRef ctx, JSObjectRef function, JSObjectRef, size_t argc, const JSValueRef argv[],
                        JSValueRef*) {
    Impl* self = of(function);
    auto frame = self ? self->frame.lock() : nullptr;
    auto core = QLRCore::Instance();
    // Logging never throws into the page: without a frame, a core, an observer or both arguments
    // the message is dropped.
    if (frame && core && argc >= 2)
      if (auto observer = core->observer())
        observer->frameDidLogToConsole(*frame, valueText(ctx, argv[0]), valueText(ctx, argv[1]));
    return JSValueMakeUndefined(ctx);
  }

  // __vexoNative.nativePage(requestText): a native-engine page's request to its instance.
  static JSValueRef nativePage(JSContextRef ctx, JSObjectRef function, JSObjectRef, size_t argc,
                               const JSValueRef argv[], JSValueRef*) {
    Impl* self = of(function);
    auto frame = self ? self->frame.lock() : nullptr;
    // Failures on this path are answered as JSON text with an "error" key, not thrown, so the
    // caller has to look into the answer. This one stands unless the frame is alive and a request
    // was given.
    nlohmann::json answer = {{"error", "the bridge is not connected"}};
    if (frame && argc >= 1) {
      auto request = parsedValueText(ctx, argv[0]);
      auto id = frame->weexInstanceId();
      auto instance = id ? NativePageEngine::shared().instance(*id) : nullptr;
      if (request.is_discarded()) answer = {{"error", "a request is JSON"}};
      else if (!instance) answer = {{"error", "not a native page"}};
      else answer = instance->handleScriptRequest(std::move(request));
    }
    // By default, dump throws on invalid UTF-8, and a C++ exception must not leave through
    // JavaScriptCore's C callback. Bad bytes are replaced instead.
    return makeString(ctx, answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }

  void install(JSObjectRef target, const char* name, JSObjectCallAsFunctionCallback callback) {
    // A class with private data, so the callback finds this engine.
    // Zeroed, as the library's empty definition is: the library is loaded on first call and
    // its data cannot be named before that.
    JSClassDefinition definition{};
    definition.callAsFunction = callback;
    JSClassRef cls = JSClassCreate(&definition);
    // The function object holds its class from here on, so the class can be released at once.
    // `this` is what `of` reads back in the callbacks.
    JSObjectRef function = JSObjectMake(context, cls, this);
    JSClassRelease(cls);
    JSStringRef key = JSStringCreateWithUTF8CString(name);
    // Page script can neither overwrite nor delete the function on its object.
    JSObjectSetProperty(context, target, key, function, kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete,
                        nullptr);
    JSStringRelease(key);
  }
};

// `frame_` takes its copy in the initializer list, before the body moves the parameter into
// `impl_`; the other order would leave it empty.
QLRWebEngine::QLRWebEngine(std::weak_ptr<QLRCoreAppFrame> frame) : impl_(std::make_unique<Impl>()), frame_(frame) {
  impl_->frame = std::move(frame);
  impl_->context = JSGlobalContextCreate(nullptr);
  JSObjectRef global = JSContextGetGlobalObject(impl_->context);
  JSObjectRef native = JSObjectMake(impl_->context, nullptr, nullptr);
  JSStringRef name = JSStringCreateWithUTF8CString("__vexoNative");
  // Left out of enumeration, so a page that loops over its globals does not meet it.
  JSObjectSetProperty(impl_->context, global, name, native, kJSPropertyAttributeDontEnum, nullptr);
  JSStringRelease(name);
  impl_->install(native, "exec", &Impl::exec);
  impl_->install(native, "execSync", &Impl::execSync);
  impl_->install(native, "log", &Impl::log);
  impl_->install(native, "nativePage", &Impl::nativePage);
  evaluate(kBridgeScript, "vexo-bridge.js");
}

QLRWebEngine::~QLRWebEngine() {
  if (webview_) webview_->removeFromSuperview();
  // The context goes while `impl_` is still alive, because the functions inside it point there.
  // Members are destroyed only after this body.
  if (impl_->context) JSGlobalContextRelease(impl_->context);
}

// Runs the script at once in the page's lasting context, so its globals stay for later calls. At
// most one of the two result fields is set, and neither is when the script ends in undefined or a
// function.
QLRWebEngine::Evaluation QLRWebEngine::evaluate(const std::string& script, const std::string& sourceURL) {
  VEXO_DCHECK_MAIN_THREAD();
  Evaluation out;
  JSStringRef source = JSStringCreateWithUTF8CString(script.c_str());
  JSStringRef url = sourceURL.empty() ? nullptr : JSStringCreateWithUTF8CString(sourceURL.c_str());
  JSValueRef exception = nullptr;
  // The 1 is the line number given to the script's first line in error positions.
  JSValueRef value = JSEvaluateScript(impl_->context, source, nullptr, url, 1, &exception);
  JSStringRelease(source);
  if (url) JSStringRelease(url);
  if (exception) {
    out.exception = valueText(impl_->context, exception);
    return out;
  }
  if (value) out.value = toJSON(impl_->context, value);
  return out;
}

void QLRWebEngine::evaluateJavaScript(
    const std::string& script,
    const std::function<void(std::optional<nlohmann::json>, std::optional<NSError>)>& completionHandler) {
  // The script runs even without a handler, and its error is then dropped. A handler is called
  // before this method returns.
  auto result = evaluate(script);
  if (!completionHandler) return;
  if (result.exception)
    completionHandler(std::nullopt, NSError::make(kErrorDomain, kScriptExceptionCode, *result.exception));
  else
    completionHandler(result.value, std::nullopt);
}

std::string QLRWebEngine::pageurl() const {
  auto frame = frame_.lock();
  if (!frame) return {};
  auto href = frame->currenLocationHref();
  return href ? *href : frame->baseURL();
}

void QLRWebEngine::didStartLoad(const std::string& url) {
  // With a, b, c loaded and b current, loading d leaves a, b, d with d current. The check for an
  // empty list matters: resizing to one would add a blank entry.
  if (!history_.empty()) history_.resize(historyIndex_ + 1);
  history_.push_back(url);
  historyIndex_ = history_.size() - 1;
}

void QLRWebEngine::goBack() {
  if (!canGoBack()) return;
  // The index moves before the load is asked for, so requestURL already names the target page
  // while the frame loads it. It moves even if the frame is gone.
  --historyIndex_;
  if (auto frame = frame_.lock()) frame->loadPage(history_[historyIndex_], std::nullopt, std::nullopt, false);
}

void QLRWebEngine::goForward() {
  if (!canGoForward()) return;
  ++historyIndex_;
  if (auto frame = frame_.lock()) frame->loadPage(history_[historyIndex_], std::nullopt, std::nullopt, false);
}

std::shared_ptr<UIView> QLRWebEngine::webview() {
  if (webview_) {
    // The cast holds because `webview_` is only ever given a QLRWebView, just below. Each request
    // lets the view catch up with its window's size.
    std::static_pointer_cast<QLRWebView>(webview_)->followWindow();
    return webview_;
  }
  auto frame = frame_.lock();
  // Without a frame the view is made with an empty rectangle and stays outside any window.
  webview_ = std::make_shared<QLRWebView>(frame ? frame->view()->bounds() : CGRect{});
  if (frame) frame->view()->addSubview(webview_);
  return webview_;
}

// Asking for the frame makes the web view if there is none yet.
CGRect QLRWebEngine::vnWebFrame() { return webview()->frame(); }
