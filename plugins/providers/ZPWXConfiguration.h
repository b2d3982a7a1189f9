#pragma once
// What the messaging-app providers are configured with: the information property list's
// "weixin" dictionary ("appid", "appSecret", "UniversalLinks"); without an app id there, the
// first of the schemes of the URL type named "weixin" (letter case aside); without a
// universal link, the plugin base's. A plain value; main thread.
#include <optional>
#include <string>

class ZPPlugin;

struct ZPWXConfiguration {
  std::optional<std::string> appId;
  std::optional<std::string> appSecret;
  std::optional<std::string> universalLink;

  static ZPWXConfiguration read(const ZPPlugin& plugin);
};
