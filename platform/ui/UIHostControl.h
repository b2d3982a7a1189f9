#pragma once
// The host protocol's device lines: the user's touches, typing and turning of the phone,
// and snapshots of the screen ({"tap": ...}, {"type": ...}, {"rotate": N}, {"snapshot": ...}).
// The host hands every line here first; lines that are not device lines are left alone.
// Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class UIHostControl {
 public:
  using Answer = HostLineAnswer;
  static bool handles(const nlohmann::json& line);
  static Answer serve(const nlohmann::json& line);
};
