#pragma once
// A page of an app: the frame (web view) a plugin answers into. The core owns frames; a
// frame points to its app weakly. deliverCallback and evaluateJavaScript may be called from
// any thread: they hop to the main queue, so answers from one thread arrive in their order.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"
#include "platform/ui/UIGeometry.h"
#include "platform/core/QLRWebEngine.h"
#include "platform/runtime/NSObject.h"

class QLRCoreApp;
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
  void deliverCallback(const std::string& callbackId, const std::string& resultJSON);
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
  const std::optional<std::string>& currenLocationHref() const { return locationHref_; }
  void setCurrenLocationHref(std::optional<std::string> href) { locationHref_ = std::move(href); }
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

 private:
  void onMain(std::function<void(QLRCoreAppFrame&)> work);

  const std::string frameID_;
  const std::weak_ptr<QLRCoreApp> app_;
  std::atomic<bool> closed_{false};
  bool titleUnderStatusBar_ = false;  // main thread only
  mutable std::mutex mutex_;
  std::string baseURL_;  // guarded by mutex_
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
  std::optional<std::string> locationHref_;
  std::optional<std::string> docTitle_;
  bool preventLayout_ = false;
  std::optional<LoadedData> loadedData_;
  std::vector<std::weak_ptr<QLRCoreAppFrame>> children_;
};
