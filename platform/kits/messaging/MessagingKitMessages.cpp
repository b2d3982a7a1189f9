#include "platform/kits/messaging/MessagingKitMessages.h"

#include <charconv>

namespace {
std::string field(const MessagingAppMessage& message, const std::string& key) {
  auto found = message.fields.find(key);
  return found == message.fields.end() ? std::string() : found->second;
}

// A missing error code is success; one that is no integer makes the message unreadable.
std::optional<int64_t> errorCode(const MessagingAppMessage& message) {
  auto found = message.fields.find("errCode");
  if (found == message.fields.end()) return 0;
  int64_t code = 0;
  const std::string& text = found->second;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return code;
}
}  // namespace

MessagingAppRequest MessagingKitMessages::authRequest(const MessagingAuthReq& req, const std::string& appId,
                                                      const std::string& universalLink) {
  return {"auth", appId, universalLink, {{"scope", req.scope}, {"state", req.state}}};
}

std::optional<MessagingAuthResp> MessagingKitMessages::authResponse(const MessagingAppMessage& message) {
  auto code = errorCode(message);
  if (message.kind != "auth" || !code) return std::nullopt;
  MessagingAuthResp response;
  response.errCode = *code;
  response.errStr = field(message, "errStr");
  response.code = field(message, "code");
  response.state = field(message, "state");
  response.lang = field(message, "lang");
  response.country = field(message, "country");
  return response;
}

MessagingLaunchFromAppReq MessagingKitMessages::launchRequest(const MessagingAppMessage& message) {
  MessagingLaunchFromAppReq req;
  req.messageExt = field(message, "messageExt");
  return req;
}
