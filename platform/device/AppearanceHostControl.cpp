/*
 * Checks the requested interface style and applies it to the current device, answering an error
 * text for other values.
 */
#include "platform/device/AppearanceHostControl.h"

#include <nlohmann/json.hpp>

#include "platform/device/Device.h"

HostLineAnswer AppearanceHostControl::serve(const nlohmann::json& line) {
  const auto& style = line["interfaceStyle"];
  if (style != "light" && style != "dark") return {"\"interfaceStyle\" takes \"light\" or \"dark\"", std::nullopt};
  // The platform numbers light as 1 and dark as 2.
  Device::current().setUserInterfaceStyle(style == "dark" ? 2 : 1);
  return {};
}
