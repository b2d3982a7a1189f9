/*
 * Derives the picker's bar height from the notch test and finds the app's information by trying
 * sources in turn.
 */
#include "plugins/media/picker/VNQMCommonTools.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/base/JLDeviceOSInfo.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"

bool VNQMCommonTools::qm_isIPhoneX() { return JLDeviceOSInfo::vn_isIPhoneX(); }

double VNQMCommonTools::qm_statusBarHeight() { return qm_isIPhoneX() ? 44 : 20; }

nlohmann::json VNQMCommonTools::qm_getInfoDictionary() {
  // The first non-empty source is returned whole; nothing is merged, so a localised dictionary
  // hides keys found only in the plain one.
  auto& main = NSBundle::mainBundle();
  if (auto localized = main.localizedInfoDictionary(); localized.is_object() && !localized.empty()) return localized;
  if (auto info = main.infoDictionary(); info.is_object() && !info.empty()) return info;
  // An unreadable file becomes an empty byte list, and what does not parse to an object falls
  // through to the empty one below.
  if (auto path = main.pathForResource("Info", "plist")) {
    auto bytes = readFileBytes(*path).value_or(std::vector<uint8_t>{});
    if (auto read = propertyListFromData(bytes); read && read.value().is_object()) return read.value();
  }
  return nlohmann::json::object();
}
