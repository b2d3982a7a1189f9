#pragma once
// The payment app's kit: pays an order string through the payment app
// (platform/device/PaymentApp), which returns to the app's return scheme. The result
// dictionary ({"resultStatus": number or text, "memo", "result"}) goes to the pay callback
// when the app answers the kit directly, or, when the app opened its result URL on ours, to
// the callback given with that URL. Process-wide; main thread only.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class PaymentKit {
 public:
  using CompletionBlock = std::function<void(const nlohmann::json& resultDic)>;

  static void payOrder(const std::string& orderStr, const std::string& fromScheme, CompletionBlock callback);
  // Reads the result of a URL the payment app opened ("<scheme>://safepay/?..."); false, and
  // no call, for a URL that carries none.
  static bool processOrderWithPaymentResult(const std::string& resultUrl, CompletionBlock completionBlock);
};
