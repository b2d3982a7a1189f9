#pragma once
// The host protocol's languages line ({"languages": ["zh-Hans-CN", "en-US"]}): the user sets
// the phone's preferred languages in the system settings, first preferred first. As on the
// phone, screens made afterwards take them; text already shown stays. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class LanguagesHostControl {
 public:
  // Acts on the line; answers the error of a bad one and prints nothing otherwise.
  static HostLineAnswer serve(const nlohmann::json& line);
};
