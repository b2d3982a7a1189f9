#pragma once
// The host protocol's location line ({"location": {...}}): the phone's location settings, the
// user's answer to the permission prompt, receiver fixes and failures, the compass and what
// the geocoding service knows; docs/host-protocol.md lists its keys and their order. The host
// hands lines here; lines that are not location lines are left alone. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class LocationHostControl {
 public:
  static bool handles(const nlohmann::json& line);
  // Acts on the line; answers the error of a bad one (which changes nothing) and prints
  // nothing otherwise.
  static HostLineAnswer serve(const nlohmann::json& line);
};
