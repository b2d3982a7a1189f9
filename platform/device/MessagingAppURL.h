#pragma once
// The form in which the messaging app and its kit pass messages through URLs opened on our
// app (docs/host-protocol.md, "The messaging app"):
//   callback URL    <app id>://<kind>?<key>=<value>&...
//   universal link  <registered link>/<app id>/<kind>?<key>=<value>&...
// Keys and values are percent-encoded. Pure functions; any thread.
#include <map>
#include <optional>
#include <string>

struct MessagingAppMessage {
  std::string kind;  // "auth", "pay", "miniProgram", "launch"
  std::map<std::string, std::string> fields;
};

class MessagingAppURL {
 public:
  static std::string callbackURL(const std::string& appId, const MessagingAppMessage& message);
  static std::string universalLink(const std::string& link, const std::string& appId, const MessagingAppMessage& message);
  // The message of a callback URL whose scheme is `appId` (letter case aside), or none.
  static std::optional<MessagingAppMessage> fromCallbackURL(const std::string& url, const std::string& appId);
  // The message of a universal link under `link` for `appId`, or none.
  static std::optional<MessagingAppMessage> fromUniversalLink(const std::string& url, const std::string& link,
                                                              const std::string& appId);
};
