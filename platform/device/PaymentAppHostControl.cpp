/*
 * Checks a whole host line first and only then acts on it: sets the answer, releases what is held
 * and reports the orders, in that order. Held answers were settled when their orders came in, so
 * an answer in the same line as a release doesn't alter them.
 */
#include "platform/device/PaymentAppHostControl.h"

#include <nlohmann/json.hpp>

#include "platform/device/HostLineFlags.h"
#include "platform/device/PaymentApp.h"

namespace {
constexpr const char* kPaymentUsage =
    "\"paymentApp\" takes an object of \"answer\" ({\"resultStatus\", \"memo\", \"result\": VALUE, "
    "\"via\": \"url\", \"callback\" or \"none\", \"hold\": true or false}), \"release\" (true) and \"log\" (true)";

// Checks just the two keys that steer delivery; result keys may hold any value, null included.
bool isAnswer(const nlohmann::json& answer) {
  if (!answer.is_object()) return false;
  for (const auto& [key, value] : answer.items()) {
    if (key == "via" && !(value == "url" || value == "callback" || value == "none")) return false;
    if (key == "hold" && !value.is_boolean()) return false;
  }
  return true;
}
}  // namespace

HostLineAnswer PaymentAppHostControl::serve(const nlohmann::json& line) {
  const auto& p = line["paymentApp"];
  if (!p.is_object() || !isOptionalFlag(p, "release") || !isOptionalFlag(p, "log") ||
      (p.contains("answer") && !isAnswer(p["answer"])))
    return {kPaymentUsage, std::nullopt};
  auto& app = PaymentApp::current();
  if (p.contains("answer")) app.setAnswer(p["answer"]);
  if (p.value("release", false)) app.release();
  if (!p.value("log", false)) return {};
  // ordered_json prints keys in the order they were added. With no orders yet, the log is still
  // answered, with an empty list.
  nlohmann::ordered_json orders = nlohmann::ordered_json::array();
  for (const auto& order : app.orders()) orders.push_back({{"order", order.orderString}, {"scheme", order.scheme}});
  nlohmann::ordered_json out;
  out["paymentApp"] = {{"orders", std::move(orders)}};
  return {std::nullopt, std::move(out)};
}
