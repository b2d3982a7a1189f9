#pragma once
// The host protocol's sensor lines: how the phone is moved ({"accelerometer": ...}) and what
// comes close to its screen ({"proximity": ...}); docs/host-protocol.md lists their keys.
// The host hands lines here; lines that are not sensor lines are left alone. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class SensorHostControl {
 public:
  static bool handles(const nlohmann::json& line);
  // Acts on the line; answers the error of a bad one and prints nothing otherwise.
  static HostLineAnswer serve(const nlohmann::json& line);
};
