#pragma once
// The kit's requests and responses as the messaging app's messages (platform/device), both
// ways. Private to the kit. Pure functions.
#include <memory>
#include <optional>
#include <string>

#include "platform/device/MessagingApp.h"
#include "platform/kits/messaging/MessagingKitTypes.h"

class MessagingKitMessages {
 public:
  static MessagingAppRequest authRequest(const MessagingAuthReq& req, const std::string& appId,
                                         const std::string& universalLink);
  // Any request the kit sends to the app; none for a kind it does not send.
  static std::optional<MessagingAppRequest> request(const MessagingBaseReq& req, const std::string& appId,
                                                    const std::string& universalLink);
  // None when the message is not a well-formed response.
  static std::optional<MessagingAuthResp> authResponse(const MessagingAppMessage& message);
  // A response of any kind; null when the message is none.
  static std::unique_ptr<MessagingBaseResp> response(const MessagingAppMessage& message);
  static MessagingLaunchFromAppReq launchRequest(const MessagingAppMessage& message);

 private:
  static MessagingAppRequest messageRequest(const MessagingSendMessageReq& req, const std::string& appId,
                                            const std::string& universalLink);
};
