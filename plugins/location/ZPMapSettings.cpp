/*
 * Looks up the maps feature's addresses in the running core's settings on each call, so nothing is
 * cached here.
 */
#include "plugins/location/ZPMapSettings.h"

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/core/bundle/QLRCoreSettings.h"
#include "platform/core/engine/QLRCore.h"

namespace {
std::string setting(const std::string& key) {
  auto core = QLRCore::Instance();
  auto settings = core ? core->settings() : nullptr;
  // No core, no settings and an absent key all give an empty text, which only errorCodeURL
  // replaces with a default.
  return settings ? ZPPluginParamHelper::getStringValueInDict(settings->raw, key, "") : std::string();
}
}  // namespace

std::string ZPMapSettings::errorCodeURL() {
  const std::string set = setting("mapServiceErrorCodeURL");
  return set.empty() ? "https://mapservice.invalid/api/ios-sdk/guide/map-tool/errorcode/" : set;
}
std::string ZPMapSettings::systemMapsWebHost() { return setting("systemMapsWebHost"); }
std::string ZPMapSettings::webMapsHost() { return setting("webMapsHost"); }
