#pragma once
// The messaging app's payment channel ("wxpay"): checks the page's order, hands it to the
// messaging app through its kit and answers the page when the app reports the result. It is
// configured as the messaging app's login provider is and becomes the outside-app mediator's
// handler, so the app's answer reaches the channel that sent the latest request. Made by
// class name fully set up (make); owned by the payment feature's manager; main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine/VNZelityHandleProtocol.h"
#include "platform/kits/messaging/MessagingKitDelegate.h"
#include "plugins/providers/ZPPlatby.h"

class ZPWXPay : public ZPPlatby, public VNZelityHandleProtocol, public MessagingKitDelegate {
 public:
  // The plain initialiser: id, description, help page, configuration and registration.
  static std::shared_ptr<ZPWXPay> make();

  nlohmann::json JSDict() override;
  // [1] order (a dictionary or JSON text of one), [2] cb.
  void request(const ZPMethod& command) override;
  // Opens the messaging app's install address.
  void installService() override;
  // 9: the order's app id is not the configured one; others the plugin base's.
  std::string errorMsgWithCode(int64_t code) override;

  bool vnzelity_handleOpenURL(const std::string& url) override;
  bool vnzelity_handleOpenUniversalLink(const NSUserActivity& userActivity) override;
  void onResp(const MessagingBaseResp& resp) override;

  const std::optional<std::string>& urlScheme() const { return urlScheme_; }
  const std::optional<std::string>& callBackID() const { return callBackID_; }

 private:
  void init();
  void registerWithKit();

  std::optional<std::string> callBackID_;  // the payment in progress
  std::optional<std::string> urlScheme_;   // the configured app id
  std::optional<std::string> wxUniversalLink_;
};

void registerZPWXPay(ClassTable& table);
