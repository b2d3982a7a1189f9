#pragma once
// The payment app's channel ("alipay"): hands the page's order string to the payment app
// through its kit, with the app's return scheme (the URL type "alixpay"), and answers the page
// from the result the kit reports, straight or through the URL with which the payment app
// returns. Only a result URL of the return scheme, while a payment waits, counts: a result
// in the app proves nothing, so pages verify payments on their server. Made by class name
// fully set up (make); owned by the payment feature's manager; main thread only.
#include <memory>
#include <optional>
#include <string>

#include "plugins/providers/ZPPlatby.h"

struct NSNotification;

class ZPAlixPay : public ZPPlatby {
 public:
  // The plain initialiser: id, description, help page, and the open-URL observer.
  static std::shared_ptr<ZPAlixPay> make();
  ~ZPAlixPay() override;

  // [1] order string, [2] cb.
  void request(const ZPMethod& command) override;
  // Opens the payment app's store page.
  void installService() override;
  // Answers the waiting payment from the kit's result dictionary.
  void handleAlixPayResult(const nlohmann::json& result);
  // An opened URL (the notification's OpenURLRequest): a "safepay" result of the return
  // scheme goes to the kit while a payment waits; any other is ignored.
  void handleOpenURL(const NSNotification& notification);

  const std::optional<std::string>& callBackID() const { return callBackID_; }

 private:
  void init();

  std::optional<std::string> callBackID_;  // the payment in progress
  std::string returnScheme_;               // given with that payment
  bool observing_ = false;
};

void registerZPAlixPay(ClassTable& table);
