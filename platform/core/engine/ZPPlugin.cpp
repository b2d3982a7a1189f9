/*
 * Builds the answers plugins send to their pages and the script text that synchronous actions
 * return. The answer shortcuts make a plugin result, turn it into JSON text and end in the
 * toCallback that takes a CallbackText, which hands it to the current frame. Frame and app are
 * read and set under one mutex, because answers come from any thread while the core may change
 * them.
 */
#include "platform/core/engine/ZPPlugin.h"

#include <cmath>

#include "platform/core/base/JSONText.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/runtime/NSNumber.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

void ZPPlugin::initWithWebView(std::shared_ptr<QLRCoreAppFrame> webView, std::shared_ptr<QLRCoreApp> appContext) {
  std::lock_guard lock(contextMutex_);
  frame_ = std::move(webView);
  app_ = std::move(appContext);
}

std::shared_ptr<QLRCoreAppFrame> ZPPlugin::JSFrameContext() const {
  std::lock_guard lock(contextMutex_);
  // Returns a strong reference copied under the lock, so the frame outlives its use by the caller
  // even when another thread replaces it meanwhile.
  return frame_;
}

void ZPPlugin::setJSFrameContext(std::shared_ptr<QLRCoreAppFrame> frame) {
  std::lock_guard lock(contextMutex_);
  frame_ = std::move(frame);
}

std::shared_ptr<QLRCoreApp> ZPPlugin::appContext() const {
  std::lock_guard lock(contextMutex_);
  return app_;
}

void ZPPlugin::setAppContext(std::shared_ptr<QLRCoreApp> app) {
  std::lock_guard lock(contextMutex_);
  app_ = std::move(app);
}

std::string ZPPlugin::JSFrameContextID() const {
  auto frame = JSFrameContext();
  return frame ? frame->frameID() : std::string();
}

void ZPPlugin::asyncWriteJavascript(const std::string& script) {
  // The lock is already released here: the frame is called with contextMutex_ free, so code it
  // runs may ask this plugin for its context.
  if (auto frame = JSFrameContext()) frame->evaluateJavaScript(script);
}

void ZPPlugin::asyncWriteJavascript(const std::string& script, const std::string& inWebview) {
  auto app = appContext();
  if (auto frame = app ? app->frameWithId(inWebview) : nullptr) frame->evaluateJavaScript(script);
}

void ZPPlugin::toCallback(const std::string& callbackId, std::string withReslut) {
  toCallback(callbackId, CallbackText(std::move(withReslut)));
}

void ZPPlugin::toCallback(const std::string& callbackId, CallbackText withReslut) {
  // The frame is looked up when the answer is made. Without one the answer is dropped silently.
  if (auto frame = JSFrameContext()) frame->deliverCallback(callbackId, std::move(withReslut));
}

void ZPPlugin::toSucessCallback(const std::string& callbackId, const nlohmann::json& withJSON) {
  toSucessCallback(callbackId, withJSON, false);
}

void ZPPlugin::toSucessCallback(const std::string& callbackId, const nlohmann::json& withJSON, bool keepCallback) {
  auto result = QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, withJSON);
  // The flag is part of the JSON text, so it has to be set before toJSONString.
  result.setKeepCallback(keepCallback);
  toCallback(callbackId, result.toJSONString());
}

void ZPPlugin::toSucessCallback(const std::string& callbackId, int64_t withInt) {
  toCallback(callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, withInt).toJSONString());
}

void ZPPlugin::toSucessCallback(const std::string& callbackId, double withDouble) {
  // Wrapped as a JSON value to keep the fraction: 1.25 reaches the page as 1.25.
  toCallback(callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, nlohmann::json(withDouble)).toJSONString());
}

void ZPPlugin::toErrorCallback(const std::string& callbackId, ZPSDKError withSDKError, const std::string& withMessage) {
  // The kit's own text goes out unchanged; the wording below is only for an empty one. Code 7 with
  // content "Maps" gives "Maps error 7", and code 1802 with no content set gives "SDK error 1802".
  if (!withMessage.empty()) return toErrorCallback(callbackId, withSDKError.code, withMessage);
  std::string text = (content_.empty() ? std::string("SDK") : content_) + " error " + std::to_string(withSDKError.code);
  if (!errorURL_.empty()) text += " (see " + errorURL_ + ")";
  toErrorCallback(callbackId, withSDKError.code, text);
}

void ZPPlugin::toErrorCallback(const std::string& callbackId, int64_t withCode) {
  // errorMsgWithCode is virtual, so a plugin that overrides it words these errors itself. The base
  // text for code 5 is "Unknown error (5)" before translation.
  toErrorCallback(callbackId, withCode, errorMsgWithCode(withCode));
}

void ZPPlugin::toErrorCallback(const std::string& callbackId, int64_t withCode, const std::string& withMessage) {
  toCallback(callbackId,
             QLRPluginResult::resultWithStatus(QLRPluginResultStatusError, withCode, withMessage).toJSONString());
}

// A text that is no plugin result is carried as its JSON value, or as the text itself.
void ZPPlugin::toErrorCallback(const std::string& callbackId, int64_t withCode, const std::string& withMessage,
                               const std::string& withResult, bool keepCallback) {
  // The ordered kind keeps keys as inserted, where plain nlohmann::json would sort them: a carried
  // {"z":1,"a":2} stays in that order.
  nlohmann::ordered_json error;
  error["code"] = withCode;
  error["message"] = withMessage;
  if (auto carried = QLRPluginResult::fromJSONString(withResult)) {
    error["result"] = carried->orderedMessage();
  } else {
    // With exceptions turned off, a failed parse gives a discarded value instead of throwing. So
    // "[1]" is carried as an array, and "not json" as a string.
    auto value = nlohmann::ordered_json::parse(withResult, nullptr, false);
    error["result"] = value.is_discarded() ? nlohmann::ordered_json(withResult) : value;
  }
  auto result = QLRPluginResult::resultWithStatus(QLRPluginResultStatusError, error);
  result.setKeepCallback(keepCallback);
  toCallback(callbackId, result.toJSONString());
}

void ZPPlugin::toErrorCallback(const std::string& callbackId, const NSError& withNSError) {
  // Only the code and the description reach the page; the error's domain is not sent as a field.
  toErrorCallback(callbackId, withNSError.code, withNSError.localizedDescription());
}

void ZPPlugin::toErrorCallback(const std::string& callbackId, ZPInnerCode withInnerCode, const std::string& withMessage) {
  toErrorCallback(callbackId, withInnerCode.code, withMessage);
}

std::string ZPPlugin::getUniversalLink() const {
  auto core = QLRCore::Instance();
  auto settings = core ? core->settings() : nullptr;
  if (!settings) return {};
  auto link = settings->raw.find("universalLink");
  // A setting of another type counts as not set, since get would throw on it.
  return link != settings->raw.end() && link->is_string() ? link->get<std::string>() : std::string();
}

std::shared_ptr<UIViewController> ZPPlugin::rootViewController() const {
  auto core = QLRCore::Instance();
  if (auto presenting = core ? core->persentViewController() : nullptr) return presenting;
  auto window = UIApplication::sharedApplication()->keyWindow();
  return window ? window->rootViewController() : nullptr;
}

std::string ZPPlugin::errorMsgWithCode(int64_t code) {
  // Only the phrase is looked up for translation; the number is added after it, so one entry
  // serves every code.
  return VNLocalizable::devLocalizedStringForKey("Unknown error") + " (" + std::to_string(code) + ")";
}

std::string ZPPlugin::resultWithString(const std::string& value) { return vn_JSONText(nlohmann::json(value)); }
std::string ZPPlugin::resultWithBool(bool value) { return value ? "true" : "false"; }
std::string ZPPlugin::resultWithInt(int64_t value) { return std::to_string(value); }

std::string ZPPlugin::resultWithDouble(double value) {
  // These are script words, not JSON. The JSON library would write null for all three, and the
  // page would lose the difference.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return vn_JSONText(nlohmann::json(value));
}

std::string ZPPlugin::resultWithJSON(const nlohmann::json& value) { return vn_JSONText(value); }
std::string ZPPlugin::resultWithArray(const nlohmann::json& value) { return vn_JSONText(value); }
std::string ZPPlugin::resultWithNubmer(const NSNumber& value) {
  // Asked first, so a boxed true is written as true even if it also counts as a number.
  if (value.isBool()) return resultWithBool(value.boolValue());
  // Kept away from double, which cannot hold every integer above 2^53: 9007199254740993 would come
  // out as 9007199254740992.
  if (value.isInteger()) return std::to_string(value.integerValue());
  return resultWithDouble(value.doubleValue());
}

std::string ZPPlugin::resultWithNull() { return "null"; }
std::string ZPPlugin::resultWithUndefined() { return "undefined"; }
