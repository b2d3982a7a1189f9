#pragma once
// The host protocol's appearance line ({"interfaceStyle": "light" or "dark"}): the user
// switches the phone's interface style in the system settings, and the app's controllers
// on screen hear of it (platform/device Device). Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class AppearanceHostControl {
 public:
  // Acts on the line; answers the error of a bad one and prints nothing otherwise.
  static HostLineAnswer serve(const nlohmann::json& line);
};
