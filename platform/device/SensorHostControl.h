#pragma once
// The host protocol's sensor lines: how the phone is moved ({"accelerometer": ...}) and what
// comes close to its screen ({"proximity": ...}); docs/host-protocol.md lists their keys.
// registerDeviceHostLines hands the host's lines with these keys here. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class SensorHostControl {
 public:
  // Acts on the line; answers the error of a bad one and prints nothing otherwise.
  static HostLineAnswer serve(const nlohmann::json& line);
};
