#pragma once
// A page of an app: the frame (web view) a plugin answers into. The core owns frames; a
// frame points to its app weakly. deliverCallback and evaluateJavaScript may be called from
// any thread: they hop to the main queue, so answers from one thread arrive in their order.
#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/base/CallbackText.h"
#include "platform/foundation/NSError.h"
#include "platform/ui/UIGeometry.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/runtime/NSObject.h"

class QLRCoreApp;
class QLRCoreKeyEventDelegate;
class QLRCoreAppWindow;
struct QLRWebViewHTMLContent;
class UIView;

class QLRCoreAppFrame : public NSObject {
 public:
  QLRCoreAppFrame(std::string frameID, std::weak_ptr<QLRCoreApp> app);

  const std::string& frameID() const { return frameID_; }
  std::shared_ptr<QLRCoreApp> app() const { return app_.lock(); }
  // The URL of the page's folder, against which relative page paths resolve.
  std::string baseURL() const;
  void setBaseURL(std::string url);

  // Whether the page's title bar reaches under the status bar (pads with a title bar).
  bool isTitleNViewAppendStatusbarHeight() const { return titleUnderStatusBar_; }
  void setIsTitleNViewAppendStatusbarHeight(bool value) { titleUnderStatusBar_ = value; }

  bool isClosed() const { return closed_; }
  void markClosed() { closed_ = true; }

  // Hands an answer (QLRPluginResult JSON text) to the page's callback, always on a later
  // main-queue turn, as a page receives it.
  void deliverCallback(const std::string& callbackId, std::string resultJSON);
  void deliverCallback(const std::string& callbackId, CallbackText resultJSON);
  // Runs script in the page.
  void evaluateJavaScript(const std::string& script);
  // Runs script in the page on a later main-queue turn and hands the completion the value,
  // or an error when the script threw.
  void evaluateJavaScript(const std::string& script,
                          std::function<void(std::optional<nlohmann::json>, std::optional<NSError>)> completionHandler);
  // Loads a page: it becomes the window's location; a page script of the app ("*.js")
  // runs in the page. Main thread only.
  // Runs the page script file at a page path (against the base URL); the frame's location
  // and base URL become the file's. Empty when the file cannot be read.
  std::optional<QLRWebEngine::Evaluation> runScriptFile(const std::string& pagePath);
  void loadPage(const std::string& url, const std::optional<std::string>& withBaseURL,
                const std::optional<nlohmann::json>& additionalHttpHeaders, bool addToHistory = true);
  // Gives the page a fresh web view: a new script context, the history kept by none.
  void rebulidWebViewWithOptions(const nlohmann::json& options);
  // Loads the current page again.
  void reload();
  // Loads content given as bytes; the page's location becomes the base URL (or "about:blank").
  struct LoadedData {
    std::vector<uint8_t> data;
    std::string MIMEType;
    std::string textEncodingName;
    std::optional<std::string> baseURL;
  };
  void loadData(std::vector<uint8_t> data, std::string MIMEType, std::string textEncodingName,
                std::optional<std::string> baseURL);
  const std::optional<LoadedData>& lastLoadedData() const { return loadedData_; }

  // The page's script engine, made on first use; main thread only.
  QLRWebEngine& webEngine();
  bool hasWebEngine() const { return webEngine_ != nullptr; }

  // ---- window attributes (main thread) ----
  // The window's view, made on first use; it is on screen when the app window's content
  // view holds it.
  std::shared_ptr<UIView> view();
  const std::optional<std::string>& viewName() const { return viewName_; }
  void setViewName(std::optional<std::string> name) { viewName_ = std::move(name); }
  // The window's view id; the frame id unless set.
  const std::string& viewUUID() const { return viewUUID_ ? *viewUUID_ : frameID_; }
  void setViewUUID(std::string uuid) { viewUUID_ = std::move(uuid); }
  // The extras given at creation; null when none.
  const nlohmann::json& userData() const { return userData_; }
  void setUserData(nlohmann::json data) { userData_ = std::move(data); }
  // A listening page's window id -> the callback id in that page.
  std::map<std::string, std::string>& callBackHash() { return callBackHash_; }
  int64_t kind() const { return kind_; }
  void setKind(int64_t kind) { kind_ = kind; }
  int64_t belongTo() const { return belongTo_; }
  void setBelongTo(int64_t value) { belongTo_ = value; }
  const std::optional<std::string>& parent() const { return parent_; }
  void setParent(std::optional<std::string> id) { parent_ = std::move(id); }
  const std::optional<std::string>& opener() const { return opener_; }
  void setOpener(std::optional<std::string> id) { opener_ = std::move(id); }
  // The window's style dictionary (an object).
  const nlohmann::json& options() const { return options_; }
  void setOptions(nlohmann::json styles) { options_ = styles.is_object() ? std::move(styles) : nlohmann::json::object(); }
  // The window's own animation duration, in seconds.
  double duration() const { return duration_; }
  void setDuration(double seconds) { duration_ = seconds; }
  // Where the page's last load went (any thread: the bridge's gate reads it).
  std::optional<std::string> currenLocationHref() const;
  void setCurrenLocationHref(std::optional<std::string> href);
  const std::optional<std::string>& docTitle() const { return docTitle_; }
  void setDocTitle(std::optional<std::string> title) { docTitle_ = std::move(title); }
  // Places the window's view in `bounds` by its styles: "top", "left", "bottom", "right",
  // "width", "height" (pixels as numbers or "Npx", or "N%" of the bounds), "opacity".
  void NWindowShowSetOptionAnimationDestLayoutRect(const CGRect& bounds);
  // Makes `child` a window inside this one (its view a subview of this view).
  void setNViewSuperView(const std::shared_ptr<QLRCoreAppFrame>& child, bool replace);
  // Lays out the child windows by their styles in this window's bounds.
  void layoutChildren();
  bool preventLayout() const { return preventLayout_; }
  void setPreventLayout(bool value) { preventLayout_ = value; }
  // The app window that shows this window; null once the app is gone.
  QLRCoreAppWindow* winContext();
  // Puts a native view over the window's content, moving with the window (a capture view
  // shown while the window animates).
  void appendFllowNView(const std::shared_ptr<UIView>& view);
  // The core's diagnostics hook: writes the value to the log.
  void test(const nlohmann::json& value);

  // ---- page events (QLRCoreAppFrameEvents.cpp) ----
  // Whether the page's last load finished (false again while one runs or after it failed).
  bool isLoaded() const;
  // The page's key handlers; its plugins add themselves.
  QLRCoreKeyEventDelegate& keyEventDelegate();
  // A hardware key pressed in the page (QLRCoreKeyTypeBack, ...): a handler may consume it;
  // an unconsumed back key goes back in the page's history. Whether it was consumed.
  bool keyPressed(int64_t keyType);
  // The title changes: docTitle, then the title-update notification.
  void updateDocTitle(std::optional<std::string> title);
  // Posts a notification with this window as object.
  void postFrameNotification(const char* name, std::any userInfo = {});
  // Interception of the page's navigations: {"mode": "reject" (default) or "allow",
  // "match": a regular expression the whole URL must match}. "reject" intercepts the URLs
  // that match, "allow" those that do not; without a "match" nothing is intercepted.
  void overrideUrlLoading(const nlohmann::json& options);
  // Whether a navigation to `url` is intercepted: then it is not loaded and
  // QLRCoreAppFrameOverrideUrlLoadingNotificationKey is posted with {"url"}.
  bool interceptsUrlLoading(const std::string& url);
  // The direct-page window stops intercepting URLs for the app's own pages.
  void sitepodCancelInterceptUrl();
  bool sitepodInterceptsUrl() const;
  // The app window showed or hid this window (posts the show or hide notification).
  void didShowFrame();
  void didHideFrame();


  // ---- native views and child windows placed in the window (QLRCoreAppFrameNViews.cpp) ----
  // Places a native view over the window's content under `forKey` (an earlier one under the
  // key leaves); a QLRNView is placed by its options and learns the window's id.
  void appendNView(const std::shared_ptr<UIView>& view, const std::string& forKey);
  // Makes `child` a child window under `forKey`: its view in this view, its `parent` this id.
  void appendNView(const std::shared_ptr<QLRCoreAppFrame>& child, const std::string& forKey);
  // Takes the view or child window under the key out; whether there was one.
  bool removedNViewById(const std::string& viewId);
  void removedNView(const std::shared_ptr<QLRCoreAppFrame>& child);
  void removedNView(const std::shared_ptr<UIView>& view);
  // The views placed with appendNView, in placing order (child windows by their views).
  std::vector<std::shared_ptr<UIView>> allSubNViews() const;
  // Each description {"id": a placed view's key or name, ...} becomes that view's options
  // (members merged); then the window lays out again.
  void updateSubNViews(const nlohmann::json& descriptions);
  // Lays out the child windows and the placed native views by their options.
  void layoutApplyOptions();
  // A window keeps its URL until it loads: when first shown, or, made to load at once, when
  // the main queue turns.
  void setPendingLoadURL(std::optional<std::string> url) { pendingLoadURL_ = std::move(url); }
  const std::optional<std::string>& pendingLoadURL() const { return pendingLoadURL_; }
  // Loads the kept URL, once; whether it did. A load started in the meantime replaces it.
  bool loadIfPending();
  // The same on the next main-queue turn; nothing once the window has closed.
  void loadPendingOnMain();

  // ---- title bar (QLRCoreAppFrameTitleNView.cpp) ----
  // Each takes the page's whole argument list: slot 1 the parameters, which the title bar reads.
  void setTitleNViewSearchInputFocus(const nlohmann::json& args);
  void setTitleNViewSearchInputText(const nlohmann::json& args);
  std::string getTitleNViewSearchInputText(const nlohmann::json& args);
  void setTitleNViewButtonStyle(const nlohmann::json& args);
  void setTitleNViewButtonBadge(const nlohmann::json& args);
  void removeTitleNViewButtonBadge(const nlohmann::json& args);
  void showTitleNViewButtonRedDot(const nlohmann::json& args);
  void hideTitleNViewButtonRedDot(const nlohmann::json& args);
  // What the title bar shows: {"searchInput": {"text", "focus"}, "buttons": {"<index>":
  // {"style", "badge", "redDot"}}}.
  const nlohmann::json& titleNViewState() const { return titleNView_; }

  // ---- pull-to-refresh and bounce (QLRCoreAppFrameRefresh.cpp) ----
  // The refresh header's options ({"support": boolean, "height", "range", texts...}).
  void setPullToRefresh(const nlohmann::json& options);
  const nlohmann::json& pullToRefreshOptions() const { return refreshOptions_; }
  // Starts a refresh as a pull released past the header does: the header shows refreshing
  // and QLRCoreAppFrameRefreshTableHeaderEndNotificationKey is posted (the window as object).
  // Nothing while refreshing or when the header is not supported.
  void beginPullToRefresh(const nlohmann::json& unused);
  // A pull of the page by `distance` points, released: refreshes past the header's range.
  void releaseRefreshHeader(double distance);
  void endPullToRefresh(const nlohmann::json& unused);
  bool isRefreshing() const { return refreshing_; }
  void setBounce(const nlohmann::json& options);
  const nlohmann::json& bounceOptions() const { return bounceOptions_; }
  // Puts back a page that bounced (its offset 0).
  void resetBounce();
  int TEST_bounceResets() const { return bounceResets_; }

  // ---- per-window services (QLRCoreAppFrameServices.cpp) ----
  // Favourite and share options the app's container reads: a dictionary, or null for none.
  const nlohmann::json& favoriteOptions() const { return mFavoriteOptions; }
  void setFavoriteOptions(nlohmann::json options) { mFavoriteOptions = std::move(options); }
  const nlohmann::json& shareOptions() const { return mShareOptions; }
  void setShareOptions(nlohmann::json options) { mShareOptions = std::move(options); }
  // The window's style sheets, a text and a file (a page path), applied to what the page
  // shows (the body's background); a file that cannot be read leaves its sheet as it was.
  void setCssText(const std::string& text);
  void setCssFile(const std::string& pagePath);
  const std::string& cssText() const { return cssText_; }
  // Script files (page paths) run in the page, in order, before each page script it loads.
  void appendPreloadJsFile(const std::string& pagePath);
  void setPreloadJsFile(const std::string& pagePath);
  const std::vector<std::string>& preloadJsFiles() const { return preloadJsFiles_; }
  // Soft-keyboard options for the page's next input only (a dictionary).
  void setSoftinputTemporary(const nlohmann::json& options);
  const nlohmann::json& softinputTemporary() const { return softinputTemporary_; }
  // The page wants the touches of its window's view passed on to it.
  void needTouchEvent() { needsTouchEvents_ = true; }
  bool needsTouchEvents() const { return needsTouchEvents_; }
  // ---- the native page engine's hooks ----
  // The id of the native page engine's instance that shows this window; empty for a web page.
  std::optional<std::string> weexInstanceId() const { return weexInstanceId_; }
  // Hands a message posted by a page to this window's native page; nothing for a web page.
  void fireWeexMessage(const nlohmann::json& message, const std::shared_ptr<QLRCoreAppFrame>& fromAppFrame);
  // Makes this window a page of the native page engine: an instance is made for it, and its
  // script gets messages and synchronous module calls through __vexoNativePage.
  void loadNativePage();

 private:
  void onMain(std::function<void(QLRCoreAppFrame&)> work);
  // Runs the preload script files (QLRCoreAppFrameServices.cpp).
  void runPreloadJsFiles();
  void applyStyleSheets();
  // What loaded content shows in the web view: text and the sheets of an HTML document.
  void showLoadedData();
  void showContent(const QLRWebViewHTMLContent& content);
  void clearLoadedContent();
  // Runs a local script page or shows a local HTML page and runs its scripts in order;
  // false when its file is missing. Other pages are not fetched and count as loaded.
  bool loadLocalPage(const std::string& url);
  bool runHTMLPage(const std::string& pagePath);
  // The file a page path names and its bytes; empty when it cannot be read.
  std::optional<std::pair<std::string, std::vector<uint8_t>>> readPageFile(const std::string& pagePath,
                                                                           const std::string& baseURL);

  const std::string frameID_;
  const std::weak_ptr<QLRCoreApp> app_;
  std::atomic<bool> closed_{false};
  bool titleUnderStatusBar_ = false;  // main thread only
  mutable std::mutex mutex_;
  std::string baseURL_;  // guarded by mutex_
  std::optional<std::string> locationHref_;  // guarded by mutex_
  std::shared_ptr<QLRWebEngine> webEngine_;  // main thread only
  // Window attributes, main thread only.
  std::shared_ptr<UIView> view_;
  std::optional<std::string> viewName_;
  std::optional<std::string> viewUUID_;
  nlohmann::json userData_;
  std::map<std::string, std::string> callBackHash_;
  int64_t kind_ = 0;
  int64_t belongTo_ = 0;
  std::optional<std::string> parent_;
  std::optional<std::string> opener_;
  nlohmann::json options_ = nlohmann::json::object();
  double duration_ = 0.3;
  std::optional<std::string> docTitle_;
  bool preventLayout_ = false;
  std::optional<LoadedData> loadedData_;
  std::vector<std::weak_ptr<QLRCoreAppFrame>> children_;
  // Native views and child windows placed in the window, main thread only.
  struct PlacedNView {
    std::string key;
    std::shared_ptr<UIView> view;
    std::weak_ptr<QLRCoreAppFrame> window;  // set for a child window
  };
  std::vector<PlacedNView> nviews_;
  std::optional<std::string> pendingLoadURL_;
  // Title bar, refresh header and bounce, main thread only.
  nlohmann::json titleNView_ = {{"searchInput", {{"text", ""}, {"focus", false}}}, {"buttons", nlohmann::json::object()}};
  nlohmann::json refreshOptions_ = nlohmann::json::object();
  bool refreshing_ = false;
  nlohmann::json bounceOptions_ = nlohmann::json::object();
  int bounceResets_ = 0;
  // Page events: load state, key handlers, URL interception (QLRCoreAppFrameEvents.cpp).
  struct PageEvents;
  PageEvents& pageEvents();
  // Around each load: loading (and rendering), then loaded (and rendered) or failed.
  void pageWillLoad();
  void pageDidLoad(bool loaded);
  std::shared_ptr<PageEvents> pageEvents_;
  // Per-window services (QLRCoreAppFrameServices.cpp), main thread only.
  nlohmann::json mFavoriteOptions;
  nlohmann::json mShareOptions;
  std::string cssText_;
  std::string cssFileText_;
  std::vector<std::string> preloadJsFiles_;
  nlohmann::json softinputTemporary_ = nlohmann::json::object();
  bool needsTouchEvents_ = false;
  std::optional<std::string> weexInstanceId_;
  std::string loadedStyleSheet_;
  bool showsLoadedContent_ = false;
};
