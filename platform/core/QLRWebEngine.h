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

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"

class QLRCoreAppFrame;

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

  static constexpr const char* kErrorDomain = "WKErrorDomain";
  static constexpr int64_t kScriptExceptionCode = 4;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
