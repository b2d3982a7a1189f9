/*
 * Reads the settings JSON into a record, passing each simple field's default as the fallback for
 * its getter.
 */
#include "platform/core/bundle/QLRCoreSettings.h"

#include "platform/core/base/ZPPluginParamHelper.h"

QLRCoreSettings QLRCoreSettings::fromJSON(const nlohmann::json& json) {
  QLRCoreSettings s;
  // Input that is not an object, such as null or an array, gives the plain defaults, with raw
  // still an empty object that can be searched.
  if (!json.is_object()) return s;
  s.raw = json;
  s.statusBarStyle = ZPPluginParamHelper::getIntValueInDict(json, "statusBarStyle", s.statusBarStyle);
  s.fullScreen = ZPPluginParamHelper::getBoolValueInDict(json, "fullScreen", s.fullScreen);
  s.supportedInterfaceOrientations =
      ZPPluginParamHelper::getIntValueInDict(json, "supportedInterfaceOrientations", s.supportedInterfaceOrientations);
  s.syncDebug = ZPPluginParamHelper::getBoolValueInDict(json, "syncDebug", s.syncDebug);
  s.lockScreen = ZPPluginParamHelper::getBoolValueInDict(json, "lockScreen", s.lockScreen);
  s.limits = ResourceLimits::fromJSON(ZPPluginParamHelper::member(json, "limits"));
  return s;
}
