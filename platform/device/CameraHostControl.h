#pragma once
// The host protocol's camera line: what the phone's cameras see ({"camera": ...});
// docs/host-protocol.md lists its keys. The host hands lines here; lines that are not camera
// lines are left alone. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class CameraHostControl {
 public:
  static bool handles(const nlohmann::json& line);
  // Acts on the line; answers the error of a bad one and prints nothing otherwise.
  static HostLineAnswer serve(const nlohmann::json& line);
};
