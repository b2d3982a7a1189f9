#pragma once
// The host protocol's camera line ({"camera": ...}): the phone's cameras, the camera
// permission and the user's answer to its prompt, and what the user does on the camera
// screen; docs/host-protocol.md lists its keys. The host hands lines here; lines that are
// not camera lines are left alone. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class CameraHostControl {
 public:
  static bool handles(const nlohmann::json& line);
  // Acts on the line; answers the error of a bad one (which changes nothing) or of an action
  // the open camera screen cannot take, and prints nothing otherwise.
  static HostLineAnswer serve(const nlohmann::json& line);
};
