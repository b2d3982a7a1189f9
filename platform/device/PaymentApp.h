#pragma once
// The simulated payment app on the phone, as its kit sees it: it records each order string
// and return scheme it is given and answers with a scripted result dictionary
// ({"resultStatus", "memo", "result"}), either straight to the kit's pay callback or, as the
// real app does once the user paid in it, by opening "<scheme>://safepay/?<the result as
// percent-encoded JSON>" on our app; on a later main-queue turn, or held until released.
// Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct PaymentAppOrder {
  std::string orderString;
  std::string scheme;  // where the app returns to

  nlohmann::json toJSON() const;
};

class PaymentApp {
 public:
  using ResultCallback = std::function<void(const nlohmann::json& resultDic)>;

  static PaymentApp& current();

  // How the app answers from now on: result keys over the default {"resultStatus": "9000",
  // "memo": "", "result": ""} (null drops a key), "via": "url" (the default), "callback" or
  // "none" (never answers), and "hold": true keeps the answer until release().
  void setAnswer(const nlohmann::json& answer);

  // ---- the kit's side ----
  // Logs the order and answers it as scripted; `callback` is the kit's pay callback.
  void receive(PaymentAppOrder order, ResultCallback callback);

  // ---- the user's side ----
  // Sends the answers held back, in order.
  void release();

  const std::vector<PaymentAppOrder>& orders() const { return orders_; }
  // Default answers, nothing logged or held.
  void reset();

  // The URL the app opens on ours with a result, and the result such a URL carries (none when
  // it has no "safepay" host or no readable JSON object after the "?").
  static std::string resultURL(const std::string& scheme, const nlohmann::json& result);
  static std::optional<nlohmann::json> resultOfURL(const std::string& url);

 private:
  nlohmann::json answer_ = nlohmann::json::object();
  std::vector<PaymentAppOrder> orders_;
  std::vector<std::function<void()>> held_;
};
