#pragma once
// The result objects native-page components and modules hand their page callbacks:
// {"type": "success", "data": DATA} (data only when given), {"type": "success"}, and
// {"type": "fail", "code": C, "message": TEXT}, with the core's text for a code given
// without a message. `vn_zeli_callback_type` is the key under which a result names its kind
// ("success", "fail", or a progress kind such as "animationEnd"). Pure functions; any thread.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

inline constexpr const char* vn_zeli_callback_type = "type";

class VNZeliCallbackUtility {
 public:
  static nlohmann::json successResult(const nlohmann::json& data);
  static nlohmann::json success();
  static nlohmann::json errorResult(int64_t code);
  // Without a message (or with an empty one), the core's text for the code.
  static nlohmann::json errorResult(int64_t code, const std::optional<std::string>& errorMessage);
  // "[PLUGIN:SDK:CODE]MESSAGE": an outside service's error as the core words it.
  static std::string errorMessageWithPluginName(const std::string& pluginName, const std::string& SDKName,
                                                int64_t SDKErrorCode, const std::string& SDKErrorMessage);
  // The core's text for a code given without a message.
  static std::string messageForCode(int64_t code);
};
