/*
 * Builds the small JSON results passed to page callbacks, without keeping any state. Both
 * errorResult forms end in the two-argument one, which falls back on messageForCode when it has no
 * text.
 */
#include "platform/pageengine/VNZeliCallbackUtility.h"

nlohmann::json VNZeliCallbackUtility::successResult(const nlohmann::json& data) {
  // "data" is present even when the value is null, unlike in success().
  return {{vn_zeli_callback_type, "success"}, {"data", data}};
}

nlohmann::json VNZeliCallbackUtility::success() { return {{vn_zeli_callback_type, "success"}}; }

nlohmann::json VNZeliCallbackUtility::errorResult(int64_t code) { return errorResult(code, std::nullopt); }

nlohmann::json VNZeliCallbackUtility::errorResult(int64_t code, const std::optional<std::string>& errorMessage) {
  // An empty message counts as none: code -4 with "" gives "image failed to load".
  const std::string message = errorMessage && !errorMessage->empty() ? *errorMessage : messageForCode(code);
  return {{vn_zeli_callback_type, "fail"}, {"code", code}, {"message", message}};
}

std::string VNZeliCallbackUtility::errorMessageWithPluginName(const std::string& pluginName,
                                                               const std::string& SDKName, int64_t SDKErrorCode,
                                                               const std::string& SDKErrorMessage) {
  return "[" + pluginName + ":" + SDKName + ":" + std::to_string(SDKErrorCode) + "]" + SDKErrorMessage;
}

std::string VNZeliCallbackUtility::messageForCode(int64_t code) {
  switch (code) {
    case -1: return "invalid argument";
    case -4: return "image failed to load";
    case -100: return "no result";
    // Any code not listed, positive ones included, gets this general text.
    default: return "error";
  }
}
