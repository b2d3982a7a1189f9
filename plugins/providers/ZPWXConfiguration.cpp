/*
 * Gathers the messaging app's id, secret and universal link from several places, in order of
 * preference. Each value falls back on its own, so an id from the URL types can be joined with a
 * link from the dictionary.
 */
#include "plugins/providers/ZPWXConfiguration.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/ZPPlugin.h"
#include "platform/foundation/NSBundle.h"
#include "plugins/providers/ZPURLTypes.h"

namespace {
using P = ZPPluginParamHelper;
}  // namespace

ZPWXConfiguration ZPWXConfiguration::read(const ZPPlugin& plugin) {
  ZPWXConfiguration out;
  const auto weixin = NSBundle::mainBundle().objectForInfoDictionaryKey("weixin");
  if (weixin.is_object()) {
    out.appId = P::stringValueOrNone(P::member(weixin, "appid"));
    out.appSecret = P::stringValueOrNone(P::member(weixin, "appSecret"));
    out.universalLink = P::stringValueOrNone(P::member(weixin, "UniversalLinks"));
  }
  // The secret has no such fallback and stays none when the dictionary lacks it.
  if (!out.appId) out.appId = firstSchemeOfURLType("weixin");
  if (!out.universalLink) out.universalLink = plugin.getUniversalLink();
  return out;
}
