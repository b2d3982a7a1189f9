#pragma once
// The engine's settings, read from the app bundle's settings.json. Main thread only.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/ResourceLimits.h"

struct QLRCoreSettings {
  int64_t statusBarStyle = 0;
  bool fullScreen = false;
  int64_t supportedInterfaceOrientations = 2;  // portrait mask
  bool syncDebug = false;
  bool lockScreen = false;
  ResourceLimits limits;  // "limits"
  nlohmann::json raw = nlohmann::json::object();  // the whole file, for plugins' own settings

  static QLRCoreSettings fromJSON(const nlohmann::json& json);
  bool supportsOrientation(int64_t orientation) const {
    return orientation > 0 && (supportedInterfaceOrientations & (int64_t{1} << orientation)) != 0;
  }
};
