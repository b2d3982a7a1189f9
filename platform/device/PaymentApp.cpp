/*
 * Plays the payment app's side of a purchase: it logs an order, lays the scripted answer over a
 * default result and sends that to the callback or as a URL opened on our app. Each answer is
 * built on receipt as a closure, which goes to the main queue or waits in held_ for release().
 * resultURL and resultOfURL are the two directions of the URL form and rely on the same host.
 */
#include "platform/device/PaymentApp.h"

#include <strings.h>

#include "platform/device/URLOpener.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSStringEncoding.h"

namespace {
constexpr const char* kResultHost = "safepay";
}  // namespace

nlohmann::json PaymentAppOrder::toJSON() const { return {{"order", orderString}, {"scheme", scheme}}; }

PaymentApp& PaymentApp::current() {
  static PaymentApp app;
  return app;
}

void PaymentApp::setAnswer(const nlohmann::json& answer) { answer_ = answer.is_object() ? answer : nlohmann::json::object(); }

void PaymentApp::receive(PaymentAppOrder order, ResultCallback callback) {
  orders_.push_back(order);
  nlohmann::json result = {{"resultStatus", "9000"}, {"memo", ""}, {"result", ""}};
  std::string via = "url";
  bool hold = false;
  // via and hold steer the delivery and stay out of the result. For example {"memo": null, "via":
  // "callback"} sends {"result": "", "resultStatus": "9000"} to the callback.
  for (const auto& [key, value] : answer_.items()) {
    if (key == "via" && value.is_string()) via = value.get<std::string>();
    else if (key == "hold") hold = value.is_boolean() && value.get<bool>();
    else if (value.is_null()) result.erase(key);
    else result[key] = value;
  }
  std::function<void()> send;
  if (via == "callback") {
    send = [callback = std::move(callback), result] {
      if (callback) callback(result);
    };
  } else if (via == "url") {
    // The URL is built now, so a later setAnswer doesn't change an answer already queued or held.
    send = [url = resultURL(order.scheme, result)] { URLOpener::shared().openOnApp(url, false); };
  } else {
    return;
  }
  if (hold) held_.push_back(std::move(send));
  else DispatchQueue::main()->async(std::move(send));
}

void PaymentApp::release() {
  auto held = std::move(held_);
  held_.clear();
  for (auto& send : held) DispatchQueue::main()->async(std::move(send));
}

// Drops held answers, but one already on the main queue still runs, since it carries its own data.
void PaymentApp::reset() { *this = PaymentApp(); }

std::string PaymentApp::resultURL(const std::string& scheme, const nlohmann::json& result) {
  return scheme + "://" + kResultHost + "/?" + NSStringEncoding::stringByAddingPercentEncoding(result.dump(), "");
}

std::optional<nlohmann::json> PaymentApp::resultOfURL(const std::string& url) {
  const size_t hostStart = url.find("://");
  if (hostStart == std::string::npos) return std::nullopt;
  const size_t begin = hostStart + 3;
  const size_t hostEnd = url.find_first_of("/?#", begin);
  const std::string host = url.substr(begin, hostEnd == std::string::npos ? std::string::npos : hostEnd - begin);
  if (strcasecmp(host.c_str(), kResultHost) != 0) return std::nullopt;
  const size_t question = url.find('?', begin);
  if (question == std::string::npos) return std::nullopt;
  // Without a "#", find gives npos and the count stays huge, so substr runs to the end.
  const std::string query = url.substr(question + 1, url.find('#', question) - question - 1);
  auto text = NSStringEncoding::stringByRemovingPercentEncoding(query);
  if (!text) return std::nullopt;
  // The false turns exceptions off: bad JSON comes back as a discarded value.
  auto result = nlohmann::json::parse(*text, nullptr, false);
  if (result.is_discarded() || !result.is_object()) return std::nullopt;
  return result;
}
