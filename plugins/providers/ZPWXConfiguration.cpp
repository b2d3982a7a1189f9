#include "plugins/providers/ZPWXConfiguration.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/ZPPlugin.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSStringCase.h"

namespace {
using P = ZPPluginParamHelper;

std::optional<std::string> schemeOfURLType(const std::string& name) {
  const auto types = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleURLTypes");
  if (!types.is_array()) return std::nullopt;
  for (const auto& type : types) {
    auto typeName = P::stringValueOrNone(P::member(type, "CFBundleURLName"));
    if (!typeName || lowercaseString(*typeName) != name) continue;
    return P::stringValueOrNone(P::at(P::member(type, "CFBundleURLSchemes"), 0));
  }
  return std::nullopt;
}
}  // namespace

ZPWXConfiguration ZPWXConfiguration::read(const ZPPlugin& plugin) {
  ZPWXConfiguration out;
  const auto weixin = NSBundle::mainBundle().objectForInfoDictionaryKey("weixin");
  if (weixin.is_object()) {
    out.appId = P::stringValueOrNone(P::member(weixin, "appid"));
    out.appSecret = P::stringValueOrNone(P::member(weixin, "appSecret"));
    out.universalLink = P::stringValueOrNone(P::member(weixin, "UniversalLinks"));
  }
  if (!out.appId) out.appId = schemeOfURLType("weixin");
  if (!out.universalLink) out.universalLink = plugin.getUniversalLink();
  return out;
}
