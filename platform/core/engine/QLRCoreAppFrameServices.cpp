// The window's per-window services: what its web view shows (style sheets, loaded content),
// preload scripts, soft keyboard, and its hooks into the native page engine.
#include "platform/core/engine/QLRCoreAppFrame.h"

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/base/JSONText.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/engine/QLRWebView.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/foundation/SystemLog.h"
#include "platform/pageengine/NativePageEngine.h"

namespace {
// The page's side of the native page engine, put into the page once it becomes one.
constexpr const char* kNativePageScript = R"JS(
(function (g, id) {
  var listeners = {};  // ref -> event name -> function
  var callbacks = {};  // callback id -> function
  var nextCallback = 1;
  var nextRef = 1;
  function request(r) {
    var answer = JSON.parse(__vexoNative.nativePage(JSON.stringify(r)));
    if (answer.error !== undefined) throw new Error(answer.error);
    return answer.value;
  }
  function methodArguments(list, from) {
    return Array.prototype.slice.call(list, from).map(function (a) {
      if (typeof a !== "function") return a === undefined ? null : a;
      var cid = "ncb" + (nextCallback++);
      callbacks[cid] = a;
      return { __vexoCallback: cid };
    });
  }
  g.__vexoNativePage = {
    instanceId: id,
    onmessage: null,     // function (data, originId): a message a page posted
    onmodulecall: null,  // function (payload): the answer to a synchronous module call
    setViewport: function (width) { request({ op: "viewport", width: Number(width) }); },
    createElement: function (type, options, parent, index) {
      options = options || {};
      var ref = options.ref !== undefined ? String(options.ref) : "ref" + (nextRef++);
      var events = options.events || {};
      var own = {};
      Object.keys(events).forEach(function (n) { own[n] = events[n]; });
      var had = listeners[ref];
      listeners[ref] = own;
      try {
        request({ op: "create", ref: ref, type: String(type), attributes: options.attributes || {},
                  styles: options.styles || {}, events: Object.keys(own),
                  parent: parent === undefined || parent === null ? null : String(parent),
                  index: index === undefined ? -1 : index });
      } catch (e) {
        if (had) listeners[ref] = had; else delete listeners[ref];
        throw e;
      }
      return ref;
    },
    updateAttributes: function (ref, attributes) { request({ op: "updateAttributes", ref: String(ref), attributes: attributes }); },
    updateStyles: function (ref, styles) { request({ op: "updateStyles", ref: String(ref), styles: styles }); },
    addEventListener: function (ref, name, fn) {
      request({ op: "addEvent", ref: String(ref), event: String(name) });
      (listeners[ref] = listeners[ref] || {})[name] = fn;
    },
    removeEventListener: function (ref, name) {
      request({ op: "removeEvent", ref: String(ref), event: String(name) });
      if (listeners[ref]) delete listeners[ref][name];
    },
    removeElement: function (ref) { request({ op: "remove", ref: String(ref) }); delete listeners[ref]; },
    callComponentMethod: function (ref, method) {
      return request({ op: "callComponent", ref: String(ref), method: String(method), args: methodArguments(arguments, 2) });
    },
    callModule: function (module, method) {
      return request({ op: "callModule", module: String(module), method: String(method), args: methodArguments(arguments, 2) });
    },
    __event: function (ref, name, params) {
      var fn = listeners[ref] && listeners[ref][name];
      if (typeof fn === "function") fn(params);
    },
    __callback: function (cid, result, keepAlive) {
      var fn = callbacks[cid];
      if (!fn) return;
      if (!keepAlive) delete callbacks[cid];
      fn(result, keepAlive);
    }
  };
})(this, %ID%);
)JS";

// A page path of a file the page may read (the file feature's rule, links resolved); empty
// for anywhere else.
std::optional<std::string> pageReadablePath(const std::string& pagePath, const std::string& baseURL,
                                            const std::shared_ptr<QLRCoreApp>& app) {
  // The path is resolved against the app's own roots, so without an app no file is readable.
  return app ? JLPathUtil::h5Path2ReadablePath(pagePath, baseURL, *app) : std::nullopt;
}

// Replaces the first occurrence only, and gives the text back unchanged when there is none. The
// page script holds its placeholder once, so one pass is enough.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
  const auto at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}
}  // namespace

// ---- style sheets ----

void QLRCoreAppFrame::setCssText(const std::string& text) {
  // The new text takes the place of the earlier one as a whole; an empty text withdraws it.
  cssText_ = text;
  applyStyleSheets();
}

// A refused path and a file that cannot be read end the same way: a log line, with the earlier
// file's sheet still in force.
void QLRCoreAppFrame::setCssFile(const std::string& pagePath) {
  auto path = pageReadablePath(pagePath, baseURL(), app());
  auto bytes = path ? readFileBytes(*path) : std::nullopt;
  if (!bytes) {
    SystemLog::write("frame " + frameID_ + ": cannot read style sheet " + pagePath);
    return;
  }
  cssFileText_.assign(bytes->begin(), bytes->end());
  applyStyleSheets();
}

// Works the background out afresh from all three sheets, so it does not matter in which order they
// were set. If the loaded page says red and the text says blue, blue wins, even when the page was
// loaded after the text was set.
void QLRCoreAppFrame::applyStyleSheets() {
  // Later rules win: the loaded page's own sheets, then the file, then the text.
  auto colour = QLRWebViewBodyBackground(loadedStyleSheet_ + "\n" + cssFileText_ + "\n" + cssText_);
  // With no web view, or one of another class, nothing is painted, but the sheets stay in their
  // fields for the next call.
  if (auto web = std::dynamic_pointer_cast<QLRWebView>(webEngine().webview())) web->setPageBackground(colour);
}

// ---- loaded content ----

void QLRCoreAppFrame::showLoadedData() {
  if (!loadedData_) return;
  const auto& loaded = *loadedData_;
  // MIME types are compared in lower case, so "Text/HTML" is still taken as HTML.
  const std::string mime = lowercaseString(loaded.MIMEType);
  // Shown as text; bytes of another character set show as replacement characters.
  const auto bytes = NSStringEncoding::dataUsingUTF8Lossy(std::string(loaded.data.begin(), loaded.data.end()));
  const std::string body(bytes.begin(), bytes.end());
  // Stays empty for types that are neither HTML nor text. An "image/png" therefore blanks the page
  // text and drops the earlier page's sheet, while "text/css" is shown as it stands.
  QLRWebViewHTMLContent content;
  if (mime == "text/html" || mime == "application/xhtml+xml") content = QLRWebViewContentOfHTML(body);
  else if (mime.rfind("text/", 0) == 0) content.text = body;
  showContent(content);
}

// Puts the content's text and sheet into the window. The sheet must be stored before
// applyStyleSheets, which reads it from the field; the flag tells clearLoadedContent that there is
// something to undo.
void QLRCoreAppFrame::showContent(const QLRWebViewHTMLContent& content) {
  loadedStyleSheet_ = content.styleSheet;
  showsLoadedContent_ = true;
  if (auto web = std::dynamic_pointer_cast<QLRWebView>(webEngine().webview())) web->setPageText(content.text);
  applyStyleSheets();
}

// Undoes showContent and nothing more: the sheets from setCssFile and setCssText stay and are
// applied again without the page's own. A window that shows no loaded content is left untouched.
void QLRCoreAppFrame::clearLoadedContent() {
  if (!showsLoadedContent_) return;
  showsLoadedContent_ = false;
  loadedStyleSheet_.clear();
  if (auto web = std::dynamic_pointer_cast<QLRWebView>(webEngine().webview())) web->setPageText("");
  applyStyleSheets();
}

// ---- preload scripts ----

// Files outside the app's roots are refused: a page names them.
void QLRCoreAppFrame::appendPreloadJsFile(const std::string& pagePath) {
  // The path is resolved now, but the file is read only when the scripts run. A file added twice
  // runs twice, and a refused path is dropped without a log line.
  if (auto path = pageReadablePath(pagePath, baseURL(), app())) preloadJsFiles_.push_back(*path);
}

void QLRCoreAppFrame::setPreloadJsFile(const std::string& pagePath) {
  // A refused path leaves the earlier list in place; it does not empty it.
  if (auto path = pageReadablePath(pagePath, baseURL(), app())) preloadJsFiles_ = {*path};
}

void QLRCoreAppFrame::runPreloadJsFiles() {
  // Runs over a copy, because a script could reach appendPreloadJsFile or setPreloadJsFile and
  // change the list under the loop. Such a change counts from the next run.
  for (const auto& path : std::vector<std::string>(preloadJsFiles_)) {
    auto bytes = readFileBytes(path);
    // One unreadable file does not hold up the scripts after it.
    if (!bytes) {
      SystemLog::write("frame " + frameID_ + ": cannot read preload script " + path);
      continue;
    }
    webEngine().evaluate(std::string(bytes->begin(), bytes->end()), "file://" + path);
  }
}

// ---- soft keyboard ----

void QLRCoreAppFrame::setSoftinputTemporary(const nlohmann::json& options) {
  // Anything but an object is stored as an empty object, so the field can be searched by key
  // without a type check.
  softinputTemporary_ = options.is_object() ? options : nlohmann::json::object();
}

// ---- the native page engine ----

void QLRCoreAppFrame::loadNativePage() {
  // A window gets at most one instance; later calls return here. The handlers and the root view
  // are set before the page script runs, so the page's first request already finds them in place.
  if (weexInstanceId_) return;
  auto& engine = NativePageEngine::shared();
  auto instance = engine.createInstance();
  weexInstanceId_ = instance->instanceId();
  // The handlers are stored in the instance, so they hold the window weakly and do not keep it
  // alive. A window can outlive its closing for a while, hence the isClosed check beside each
  // lock.
  std::weak_ptr<QLRCoreAppFrame> weak = weakAs<QLRCoreAppFrame>();
  instance->setMessageHandler([weak](const nlohmann::json& message, const std::string& originId) {
    auto frame = weak.lock();
    if (!frame || frame->isClosed()) return;
    // onmessage is looked up anew for each message, so the page may set or change it at any time;
    // while it is no function, the message is dropped. The JSON text turns both values into script
    // literals.
    auto run = frame->webEngine().evaluate(
        "(function (f) { if (typeof f === 'function') f(" + vn_JSONText(message) + ", " + vn_JSONText(originId) +
        "); })(__vexoNativePage.onmessage);");
    if (run.exception) SystemLog::write("native page " + frame->frameID_ + ": message handler threw " + *run.exception);
  });
  // Here the caller waits for an answer, so the script's value is returned. A window that is gone
  // or closed, or a handler that throws, answers nullopt.
  instance->setModuleCallHandler([weak](const nlohmann::json& payload) -> std::optional<nlohmann::json> {
    auto frame = weak.lock();
    if (!frame || frame->isClosed()) return std::nullopt;
    auto run = frame->webEngine().evaluate(
        "(function (f) { return typeof f === 'function' ? f(" + vn_JSONText(payload) +
        ") : undefined; })(__vexoNativePage.onmodulecall);");
    if (run.exception) return std::nullopt;
    return run.value;
  });
  instance->setScriptSink([weak](const std::string& name, const nlohmann::json& arguments) {
    auto frame = weak.lock();
    if (!frame || frame->isClosed()) return;
    // The name goes into the script unquoted, so it must be a member of the page object, and the
    // arguments must be a JSON array for apply to spread. The name __event with ["ref1", "click",
    // {}] calls __event("ref1", "click", {}).
    auto run = frame->webEngine().evaluate("__vexoNativePage." + name + ".apply(null, " + vn_JSONText(arguments) + ");");
    if (run.exception) SystemLog::write("native page " + frame->frameID_ + ": " + name + " threw " + *run.exception);
  });
  instance->setRootView(view());
  // The JSON text of the id brings its own quotes, so it stands in the script as a string
  // argument.
  webEngine().evaluate(replaced(kNativePageScript, "%ID%", vn_JSONText(*weexInstanceId_)), "vexo-native-page.js");
  // The instance goes with the window.
  auto& center = NSNotificationCenter::defaultCenter();
  // The instance's address serves only as the observer's key and is not followed. Being the
  // instance's own, it keeps this observer apart from others registered for the window.
  const void* owner = instance.get();
  // The window is passed as the object to observe, so the closing of another window does not end
  // this instance.
  center.addObserver(owner, QLRCoreAppFrameDidCloseNotificationKey,
                     [owner, id = *weexInstanceId_](const NSNotification&) {
                       NSNotificationCenter::defaultCenter().removeObserver(owner);
                       NativePageEngine::shared().destroyInstance(id);
                     },
                     selfAs<QLRCoreAppFrame>());
}

// Does nothing for a window that is not a native page. A message without a sending window goes out
// with an empty origin id.
void QLRCoreAppFrame::fireWeexMessage(const nlohmann::json& message, const std::shared_ptr<QLRCoreAppFrame>& fromAppFrame) {
  if (!weexInstanceId_) return;
  NativePageEngine::shared().fireMessage(*weexInstanceId_, message, fromAppFrame ? fromAppFrame->frameID() : "");
}
