#pragma once
// The host protocol's lines for the native page engine and the phone's model
// (docs/host-protocol.md): {"nativePage": ID, "name": NAME} makes page ID (opened when new) a
// page of the native page engine; {"phone": MODEL, "systemVersion": TEXT} turns the simulated
// phone into another model. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class QLRNativePageHostControl {
 public:
  static bool handles(const nlohmann::json& line);
  // An error for a line it cannot serve; nothing is printed otherwise.
  static HostLineAnswer serve(const nlohmann::json& line);
};
