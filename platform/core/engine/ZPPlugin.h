#pragma once
// Base class of every plugin. The core creates one object per page and feature by class
// name, hands it the page's frame and the app, and calls its actions on the main thread.
// The answer operations (toCallback and its shortcuts) may be called from any thread; an
// answer for a frame that has closed is dropped.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/base/CallbackText.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/base/ZPMethod.h"
#include "platform/foundation/NSError.h"
#include "platform/runtime/LiveObjectCount.h"
#include "platform/runtime/NSObject.h"

class QLRCoreApp;
class QLRCoreAppFrame;
class NSNumber;
class UIViewController;

// An outside service's own error code, answered as it is with the service's text
// (toErrorCallback:withInnerCode:withMessage:).
struct ZPInnerCode {
  int64_t code = 0;
};

// An outside kit's error code (toErrorCallback:withSDKError:withMessage:).
struct ZPSDKError {
  int64_t code = 0;
};

// What a synchronous action returns: UTF-8 text for the page, or nothing.
using ZPSyncResult = std::optional<std::string>;

class ZPPlugin : public NSObject {
 public:
  ~ZPPlugin() override = default;
  // Plugin objects alive in the process.
  static int64_t liveCount() { return LiveObjectCount<ZPPlugin>::alive(); }

  virtual void initWithWebView(std::shared_ptr<QLRCoreAppFrame> webView, std::shared_ptr<QLRCoreApp> appContext);
  std::shared_ptr<QLRCoreAppFrame> JSFrameContext() const;
  void setJSFrameContext(std::shared_ptr<QLRCoreAppFrame> frame);
  std::shared_ptr<QLRCoreApp> appContext() const;
  void setAppContext(std::shared_ptr<QLRCoreApp> app);
  // The id of the frame the plugin serves now; empty without one.
  std::string JSFrameContextID() const;

  // The script expression of the page's "vexo" object, which plugins' scripts bind first.
  static std::string vexoObject() { return "vexo"; }
  // One object of this plugin serves every page of the app: the core hands it each page's
  // calls with its frame context set to the calling page.
  virtual bool servesEveryPage() const { return false; }

  // ---- the plugin's wording of outside services' errors ----
  // What the plugin names itself in error texts (say, the outside service it wraps).
  const std::string& content() const { return content_; }
  void setContent(std::string content) { content_ = std::move(content); }
  // Where the outside service documents its error codes.
  const std::string& errorURL() const { return errorURL_; }
  void setSdkErrorURL(std::string url) { errorURL_ = std::move(url); }

  // ---- script into pages (any thread; runs on a later main-queue turn) ----
  // Into the plugin's frame.
  void asyncWriteJavascript(const std::string& script);
  // Into the app's frame with that id; nothing when there is none.
  void asyncWriteJavascript(const std::string& script, const std::string& inWebview);

  // ---- asynchronous answers (any thread) ----
  void toCallback(const std::string& callbackId, std::string withReslut);
  // The same answer in pieces, so a large shared text is not copied (CallbackText).
  void toCallback(const std::string& callbackId, CallbackText withReslut);
  void toSucessCallback(const std::string& callbackId, const nlohmann::json& withJSON);
  void toSucessCallback(const std::string& callbackId, const nlohmann::json& withJSON, bool keepCallback);
  void toSucessCallback(const std::string& callbackId, int64_t withInt);
  void toSucessCallback(const std::string& callbackId, int withInt) { toSucessCallback(callbackId, int64_t{withInt}); }
  void toSucessCallback(const std::string& callbackId, double withDouble);
  void toErrorCallback(const std::string& callbackId, int64_t withCode);
  void toErrorCallback(const std::string& callbackId, int64_t withCode, const std::string& withMessage);
  void toErrorCallback(const std::string& callbackId, const NSError& withNSError);
  // An error that carries a result (the JSON text of a plugin result): the page's error object
  // is {"code", "message", "result"}, "result" being that result's message, keys in order.
  void toErrorCallback(const std::string& callbackId, int64_t withCode, const std::string& withMessage,
                       const std::string& withResult, bool keepCallback);
  // {"code": the inner code, "message": the text}: no text of this plugin's own.
  void toErrorCallback(const std::string& callbackId, ZPInnerCode withInnerCode, const std::string& withMessage);
  // An outside kit's error: {"code": the kit's code, "message": the kit's text}; without a
  // text, "<content> error <code>" and, when there is a help page, " (see <errorURL>)".
  void toErrorCallback(const std::string& callbackId, ZPSDKError withSDKError, const std::string& withMessage);
  // The text of a code for this plugin's errors.
  virtual std::string errorMsgWithCode(int64_t code);

  // The app's universal link: the bundle setting "universalLink"; empty when not set.
  std::string getUniversalLink() const;
  // The controller to present the plugin's screens over: the core's presenting controller,
  // else the key window's root. Main thread.
  std::shared_ptr<UIViewController> rootViewController() const;

  // ---- synchronous results: script text ----
  static std::string resultWithString(const std::string& value);
  static std::string resultWithBool(bool value);
  static std::string resultWithInt(int64_t value);
  static std::string resultWithDouble(double value);
  static std::string resultWithJSON(const nlohmann::json& value);
  static std::string resultWithArray(const nlohmann::json& value);
  // A boxed number as script: a boolean as true or false, an integer in full (64 bits), any
  // other number as resultWithDouble. (Spelled so.)
  static std::string resultWithNubmer(const NSNumber& value);
  static std::string resultWithNull();
  static std::string resultWithUndefined();

  // ---- hooks: main thread ----
  virtual void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>&) {}
  virtual void onAppStarted(const nlohmann::json& /*options*/) {}
  virtual void onAppEnterBackground() {}
  virtual void onAppEnterForeground() {}
  virtual void onAppClose() {}
  virtual void onReset() {}
  virtual void onNeedLayout() {}
  virtual void onAppUpgradesNoClose() {}

 private:
  LiveObjectCount<ZPPlugin> live_;
  mutable std::mutex contextMutex_;
  std::shared_ptr<QLRCoreAppFrame> frame_;  // guarded by contextMutex_
  std::shared_ptr<QLRCoreApp> app_;         // guarded by contextMutex_
  // Main thread only.
  std::string content_;
  std::string errorURL_;
};
