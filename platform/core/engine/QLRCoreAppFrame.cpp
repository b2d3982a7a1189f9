/*
 * Carries a page window through its life: navigation, reading and running local pages, answers to
 * the page's callbacks, and placing the window and its children by their styles. loadPage asks for
 * interception, records location and history, announces the load, has loadLocalPage run a script
 * or HTML file, and reports the outcome through pageDidLoad. Page files come in through
 * readPageFile and run in an engine made on first use. Location and base URL sit behind a mutex;
 * the engine, view and window attributes belong to the main thread, which onMain reaches from
 * other threads.
 */
#include "platform/core/engine/QLRCoreAppFrame.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/base/JLParse.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/core/base/JSONText.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/core/engine/QLRWebView.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/UIView.h"

QLRCoreAppFrame::QLRCoreAppFrame(std::string frameID, std::weak_ptr<QLRCoreApp> app)
    : frameID_(std::move(frameID)), app_(std::move(app)) {}

// Returns a copy taken under the lock, so another thread setting a new URL cannot change the
// string a caller is holding.
std::string QLRCoreAppFrame::baseURL() const {
  std::lock_guard lock(mutex_);
  return baseURL_;
}

void QLRCoreAppFrame::setBaseURL(std::string url) {
  std::lock_guard lock(mutex_);
  baseURL_ = std::move(url);
}

std::optional<std::string> QLRCoreAppFrame::currenLocationHref() const {
  std::lock_guard lock(mutex_);
  return locationHref_;
}

void QLRCoreAppFrame::setCurrenLocationHref(std::optional<std::string> href) {
  std::lock_guard lock(mutex_);
  locationHref_ = std::move(href);
}

// Queued work holds the frame weakly and does not keep it alive. closed_ is tested when the turn
// runs, not when the work is queued, so work queued before markClosed() is dropped if the window
// closes first.
void QLRCoreAppFrame::onMain(std::function<void(QLRCoreAppFrame&)> work) {
  DispatchQueue::main()->async([weak = weakAs<QLRCoreAppFrame>(), work = std::move(work)] {
    auto self = weak.lock();
    if (self && !self->closed_) work(*self);
  });
}

QLRWebEngine& QLRCoreAppFrame::webEngine() {
  // The engine gets a weak pointer back to the frame; a strong one would make the two own each
  // other.
  if (!webEngine_) webEngine_ = std::make_shared<QLRWebEngine>(weakAs<QLRCoreAppFrame>());
  return *webEngine_;
}

void QLRCoreAppFrame::deliverCallback(const std::string& callbackId, std::string resultJSON) {
  deliverCallback(callbackId, CallbackText(std::move(resultJSON)));
}

void QLRCoreAppFrame::deliverCallback(const std::string& callbackId, CallbackText resultJSON) {
  // The observer hears of the answer even when the page has no engine. hasWebEngine() is asked
  // first because webEngine() would make an engine merely to answer a page that runs no script.
  onMain([callbackId, resultJSON = std::move(resultJSON)](QLRCoreAppFrame& frame) {
    if (auto core = QLRCore::Instance())
      if (auto observer = core->observer()) observer->frameDidReceiveCallbackText(frame, callbackId, resultJSON);
    // A page that runs script gets the answer through its bridge.
    if (frame.hasWebEngine()) {
      // The id is quoted as JSON text, while the result is JSON already and goes in as it stands:
      // id cb1 with {"a":1} gives __vexoBridge.callback("cb1", {"a":1}); and the 2 reserved below
      // is for the closing ");".
      std::string script = "__vexoBridge.callback(" + vn_JSONText(callbackId) + ", ";
      script.reserve(script.size() + resultJSON.size() + 2);
      resultJSON.appendTo(script);
      script += ");";
      frame.webEngine().evaluate(script);
    }
  });
}

void QLRCoreAppFrame::evaluateJavaScript(const std::string& script) { evaluateJavaScript(script, nullptr); }

std::shared_ptr<UIView> QLRCoreAppFrame::view() {
  if (!view_) view_ = std::make_shared<QLRWebViewWindowView>();
  return view_;
}

void QLRCoreAppFrame::evaluateJavaScript(
    const std::string& script,
    std::function<void(std::optional<nlohmann::json>, std::optional<NSError>)> completionHandler) {
  // The completion runs only if this turn does: when the window closes first, it is not called at
  // all.
  onMain([script, completionHandler](QLRCoreAppFrame& frame) {
    if (auto core = QLRCore::Instance())
      if (auto observer = core->observer()) observer->frameDidEvaluateScript(frame, script);
    frame.webEngine().evaluateJavaScript(script, completionHandler);
  });
}

void QLRCoreAppFrame::loadPage(const std::string& url, const std::optional<std::string>& withBaseURL,
                               const std::optional<nlohmann::json>&, bool addToHistory) {
  VEXO_DCHECK_MAIN_THREAD();
  auto self = selfAs<QLRCoreAppFrame>();  // the page's script may close its window
  // New navigations may be intercepted; going back, forward or reloading is not.
  if (addToHistory && interceptsUrlLoading(url)) return;
  // A URL kept for later is dropped, or loadIfPending() would afterwards replace this page with
  // the older one. An intercepted navigation returns above, leaving location, history and content
  // untouched.
  pendingLoadURL_.reset();
  auto app = this->app();
  if (withBaseURL) setBaseURL(*withBaseURL);
  setCurrenLocationHref(url);
  if (addToHistory) webEngine().didStartLoad(url);
  clearLoadedContent();
  pageWillLoad();
  // Without an app no page path can be resolved, so the load counts as finished with nothing read.
  // The local app pointer also keeps the app alive while the page's scripts run.
  pageDidLoad(!app || loadLocalPage(url));
}

bool QLRCoreAppFrame::loadLocalPage(const std::string& url) {
  // Only this copy is cut and lowercased, to judge the type: "Pages/Main.JS?v=2" is tested as
  // "pages/main.js", while the URL itself is passed on unchanged.
  const std::string path = lowercaseString(url.substr(0, url.find_first_of("?#")));
  auto endsWith = [&](const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    return path.size() >= n && path.compare(path.size() - n, n, suffix) == 0;
  };
  if (endsWith(".js")) return runScriptFile(url).has_value();
  const bool remote = path.find("://") != std::string::npos && path.rfind("file://", 0) != 0;
  if (!remote && (endsWith(".html") || endsWith(".htm"))) return runHTMLPage(url);
  return true;  // remote pages and other content are not fetched
}

std::optional<std::pair<std::string, std::vector<uint8_t>>> QLRCoreAppFrame::readPageFile(const std::string& pagePath,
                                                                                          const std::string& base) {
  auto app = this->app();
  // A page names these files: only where pages may read.
  auto path = app ? JLPathUtil::h5Path2ReadablePath(pagePath, base, *app) : std::nullopt;
  auto bytes = path ? readFileBytes(*path) : std::nullopt;
  if (!bytes) return std::nullopt;
  return std::make_pair(*path, std::move(*bytes));
}

std::optional<QLRWebEngine::Evaluation> QLRCoreAppFrame::runScriptFile(const std::string& pagePath) {
  VEXO_DCHECK_MAIN_THREAD();
  auto file = readPageFile(pagePath, baseURL());
  if (!file) return std::nullopt;
  const std::string sourceURL = "file://" + file->first;
  // Location and base URL change before any script runs, so relative paths used by the preload
  // files and the script resolve against this file's folder.
  setCurrenLocationHref(sourceURL);
  setBaseURL(JLPathUtil::getUpOneLevelUrl(sourceURL));
  runPreloadJsFiles();
  return webEngine().evaluate(std::string(file->second.begin(), file->second.end()), sourceURL);
}

bool QLRCoreAppFrame::runHTMLPage(const std::string& pagePath) {
  auto file = readPageFile(pagePath, baseURL());
  if (!file) return false;
  const std::string pageURL = "file://" + file->first;
  setCurrenLocationHref(pageURL);
  setBaseURL(JLPathUtil::getUpOneLevelUrl(pageURL));
  const auto content = QLRWebViewContentOfHTML(std::string(file->second.begin(), file->second.end()));
  // Content and title are in place before the first script runs. A document without a title leaves
  // the earlier docTitle as it was.
  showContent(content);
  if (content.title) updateDocTitle(content.title);
  runPreloadJsFiles();
  for (const auto& script : content.scripts) {
    // A script may close the window; the scripts after it are then skipped, though the page file
    // itself still counts as read.
    if (closed_) break;
    // A src wins over inline text. Inline scripts are evaluated under the page's URL, script files
    // under their own.
    if (!script.src) {
      webEngine().evaluate(script.source, pageURL);
      continue;
    }
    // A script file that cannot be read is passed over, as a browser does.
    if (auto source = readPageFile(*script.src, baseURL()))
      webEngine().evaluate(std::string(source->second.begin(), source->second.end()), "file://" + source->first);
  }
  return true;
}

// Passing addToHistory as false skips both interception and a new history entry, and the missing
// base URL keeps the current one. With no request URL there is nothing to reload.
void QLRCoreAppFrame::reload() {
  VEXO_DCHECK_MAIN_THREAD();
  const std::string url = webEngine().requestURL();
  if (!url.empty()) loadPage(url, std::nullopt, std::nullopt, false);
}

void QLRCoreAppFrame::loadData(std::vector<uint8_t> data, std::string MIMEType, std::string textEncodingName,
                               std::optional<std::string> baseURL) {
  VEXO_DCHECK_MAIN_THREAD();
  pendingLoadURL_.reset();
  // The base URL must be read here, before it is moved into loadedData_ below. It sets the
  // location only; baseURL_, against which page files resolve, stays as it was.
  setCurrenLocationHref(baseURL.value_or("about:blank"));
  webEngine().didStartLoad(*currenLocationHref());
  pageWillLoad();
  loadedData_ = LoadedData{std::move(data), std::move(MIMEType), std::move(textEncodingName), std::move(baseURL)};
  showLoadedData();
  pageDidLoad(true);
}


void QLRCoreAppFrame::NWindowShowSetOptionAnimationDestLayoutRect(const CGRect& bounds) {
  using P = ZPPluginParamHelper;
  const auto& styles = options_;
  const double W = bounds.size.width, H = bounds.size.height;
  const auto top = JL_Parse_GetMeasurement(P::member(styles, "top"), H), left = JL_Parse_GetMeasurement(P::member(styles, "left"), W);
  const auto bottom = JL_Parse_GetMeasurement(P::member(styles, "bottom"), H), right = JL_Parse_GetMeasurement(P::member(styles, "right"), W);
  auto width = JL_Parse_GetMeasurement(P::member(styles, "width"), W), height = JL_Parse_GetMeasurement(P::member(styles, "height"), H);
  // The near edge wins: "right" sets the position only when "left" is absent and a width is given.
  // In bounds 400 wide, right 20 and width 100 give x = 400 - 20 - 100 = 280.
  const double x = left ? *left : (right && width ? W - *right - *width : 0);
  const double y = top ? *top : (bottom && height ? H - *bottom - *height : 0);
  // A missing size fills what the edges leave: in a width of 400, left 10 and right 20 give 370.
  // Edges that overlap would give a negative size, which is raised to 0 below.
  if (!width) width = W - x - right.value_or(0);
  if (!height) height = H - y - bottom.value_or(0);
  view()->setFrame(CGRect{{bounds.origin.x + x, bounds.origin.y + y}, {std::max(0.0, *width), std::max(0.0, *height)}});
  if (auto opacity = styles.find("opacity"); opacity != styles.end() && opacity->is_number())
    view()->setAlpha(opacity->get<double>());
}

void QLRCoreAppFrame::setNViewSuperView(const std::shared_ptr<QLRCoreAppFrame>& child, bool replace) {
  if (!child || child.get() == this) return;
  auto childView = child->view();
  if (replace || childView->superview() != view()) {
    childView->removeFromSuperview();
    view()->addSubview(childView);
  }
  // A child is listed once however often it is set, so layoutChildren places it once. The list
  // holds children weakly and does not own them.
  for (const auto& known : children_)
    if (known.lock() == child) return;
  children_.push_back(child);
}

void QLRCoreAppFrame::layoutChildren() {
  for (const auto& weak : children_)
    if (auto child = weak.lock()) child->NWindowShowSetOptionAnimationDestLayoutRect(view()->bounds());
}

void QLRCoreAppFrame::rebulidWebViewWithOptions(const nlohmann::json&) {
  VEXO_DCHECK_MAIN_THREAD();
  // The page may be asking from inside its own script: the old engine goes on a later turn.
  DispatchQueue::main()->async([old = std::move(webEngine_)] {});
  // Until webEngine() is next called, hasWebEngine() is false, and answers delivered in between
  // reach the observer only.
  webEngine_.reset();
}

// The app is locked only for this call, so the returned pointer does not keep it alive; fetch it
// again on each use rather than storing it.
QLRCoreAppWindow* QLRCoreAppFrame::winContext() {
  auto app = app_.lock();
  return app ? &app->appWindow() : nullptr;
}

// The view is not entered in nviews_: removedNView does not find it and layoutApplyOptions does
// not place it, so whoever adds it must also take it out.
void QLRCoreAppFrame::appendFllowNView(const std::shared_ptr<UIView>& view) {
  if (!view || view.get() == this->view().get()) return;
  this->view()->addSubview(view);
}

void QLRCoreAppFrame::test(const nlohmann::json& value) {
  SystemLog::write("frame " + frameID_ + " test: " + vn_JSONText(value));
}
