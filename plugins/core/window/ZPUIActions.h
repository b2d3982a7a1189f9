#pragma once
// What the window feature's source files share: reading the page's argument slots and
// registering each file's actions on the "ZPUI" class. Internal to plugins/core/window.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/runtime/ClassTable.h"

class ZPUI;

namespace zpui {
inline constexpr const char* kExtras = "extras";
inline constexpr const char* kNone = "none";
// The platform's single-precision 0.3 s.
inline constexpr double kDefaultShowDuration = static_cast<double>(0.3f);

inline const nlohmann::json& slot(const nlohmann::json& args, size_t index) {
  return ZPPluginParamHelper::at(args, index);
}
// Parameter i of slot 1, or null.
inline const nlohmann::json& param(const nlohmann::json& args, size_t index) {
  return ZPPluginParamHelper::at(slot(args, 1), index);
}
// A text's single-precision value as the platform reads one: its leading number, else 0.
inline float floatValueOf(const nlohmann::json& value) {
  if (value.is_string()) return std::strtof(value.get<std::string>().c_str(), nullptr);
  if (value.is_boolean()) return value.get<bool>() ? 1.f : 0.f;
  if (!value.is_number()) return 0.f;
  return static_cast<float>(value.get<double>());
}
inline double secondsFrom(float milliseconds) {
  const double seconds = static_cast<double>(milliseconds / 1000.f);
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}
}  // namespace zpui

// Each source file of the feature registers its own actions.
void registerZPUIWindowActions(ClassBuilder<ZPUI>& builder);
void registerZPUILoadingActions(ClassBuilder<ZPUI>& builder);
void registerZPUIQueryActions(ClassBuilder<ZPUI>& builder);
void registerZPUIServiceActions(ClassBuilder<ZPUI>& builder);
void registerZPUIEventActions(ClassBuilder<ZPUI>& builder);
void registerZPUITitleBarActions(ClassBuilder<ZPUI>& builder);
void registerZPUIGroupActions(ClassBuilder<ZPUI>& builder);
void registerZPUINativeViewActions(ClassBuilder<ZPUI>& builder);
