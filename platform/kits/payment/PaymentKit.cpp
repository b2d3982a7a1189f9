/*
 * Passes order strings to the simulated payment app and turns the result URLs it opens back into a
 * dictionary for the callback.
 */
#include "platform/kits/payment/PaymentKit.h"

#include <nlohmann/json.hpp>

#include "platform/device/PaymentApp.h"

void PaymentKit::payOrder(const std::string& orderStr, const std::string& fromScheme, CompletionBlock callback) {
  PaymentApp::current().receive({orderStr, fromScheme}, std::move(callback));
}

bool PaymentKit::processOrderWithPaymentResult(const std::string& resultUrl, CompletionBlock completionBlock) {
  auto result = PaymentApp::resultOfURL(resultUrl);
  if (!result) return false;
  // A null callback still leaves the URL reported as handled.
  if (completionBlock) completionBlock(*result);
  return true;
}
