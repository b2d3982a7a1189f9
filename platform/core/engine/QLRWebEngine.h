#pragma once
// A page's script engine: one JavaScript context per frame, made on first use, with the page
// bridge installed. Pages call __vexoBridge.exec(feature, action, args) and
// __vexoBridge.execSync(feature, action, args); answers come back through
// __vexoBridge.callback(id, result) to the function the page registered under that id
// (__vexoBridge.on(id, fn), or the id that __vexoBridge.callbackId(fn) hands out), and
// console output goes to the core's observer. Main thread only; the frame owns its engine.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"
#include "platform/ui/UIGeometry.h"

class QLRCoreAppFrame;
class UIView;

class QLRWebEngine {
 public:
  explicit QLRWebEngine(std::weak_ptr<QLRCoreAppFrame> frame);
  ~QLRWebEngine();
  QLRWebEngine(const QLRWebEngine&) = delete;
  QLRWebEngine& operator=(const QLRWebEngine&) = delete;

  struct Evaluation {
    // The script's value as JSON; empty for undefined, functions and values JSON cannot hold.
    std::optional<nlohmann::json> value;
    // The text of an exception the script threw.
    std::optional<std::string> exception;
  };
  Evaluation evaluate(const std::string& script, const std::string& sourceURL = {});
  // The platform's form: the completion gets the value, or an error when the script threw.
  void evaluateJavaScript(const std::string& script,
                          const std::function<void(std::optional<nlohmann::json>, std::optional<NSError>)>& completionHandler);

  // The view that shows the page, inside its window's view; made on first use.
  std::shared_ptr<UIView> webview();

  // ---- history: the pages loaded, oldest first ----
  // A page load: a new entry, the forward entries dropped.
  void didStartLoad(const std::string& url);
  bool canGoBack() const { return historyIndex_ > 0; }
  bool canGoForward() const { return historyIndex_ + 1 < history_.size(); }
  // Loads the previous or next page in the frame; nothing at the ends.
  void goBack();
  void goForward();
  // Stands for cancelling a load in progress: this engine's loads end at once.
  void stopLoading() { ++stopCount_; }
  int64_t TEST_stopCount() const { return stopCount_; }
  // The URL of the current page; empty before any load.
  std::string requestURL() const { return history_.empty() ? std::string() : history_[historyIndex_]; }
  // The address of the page shown: where its last load went (a script file or HTML page as
  // the file it was read from), or, before any load, its frame's base folder.
  std::string pageurl() const;

  // A closing page's engine lays nothing out any more.
  bool preventLayout() const { return preventLayout_; }
  void setPreventLayout(bool value) { preventLayout_ = value; }

  // ---- what the page shows ----
  // The web view's frame in its window's view.
  CGRect vnWebFrame();

  static constexpr const char* kErrorDomain = "WKErrorDomain";
  static constexpr int64_t kScriptExceptionCode = 4;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::weak_ptr<QLRCoreAppFrame> frame_;
  std::vector<std::string> history_;
  size_t historyIndex_ = 0;
  int64_t stopCount_ = 0;
  bool preventLayout_ = false;
  std::shared_ptr<UIView> webview_;
};
