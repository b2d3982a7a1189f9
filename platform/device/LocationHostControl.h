#pragma once
// The host protocol's location line ({"location": {...}}): the phone's location settings, the
// user's answer to the permission prompt, receiver fixes and failures, the compass and what
// the geocoding service knows; docs/host-protocol.md lists its keys and their order.
// registerDeviceHostLines hands the host's "location" lines here. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class LocationHostControl {
 public:
  // Acts on the line; answers the error of a bad one (which changes nothing) and prints
  // nothing otherwise.
  static HostLineAnswer serve(const nlohmann::json& line);
};
