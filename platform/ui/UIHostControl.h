#pragma once
// The host protocol's device lines: the user's touches, typing and turning of the phone,
// pasting and an input method's composition, the keyboard's language and height, and snapshots
// of the screen ({"tap": ...}, {"type": ...}, {"paste": ...}, {"rotate": N}, {"snapshot": ...}).
// registerUIHostLines hands the host's lines with these keys here. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class UIHostControl {
 public:
  using Answer = HostLineAnswer;
  // The lines' keys.
  static constexpr const char* kKeys[] = {"tap",    "longPress", "drag",     "pinch",  "twist", "type",
                                           "paste",  "compose",   "commit",   "keyboard", "rotate",
                                           "snapshot"};
  static Answer serve(const nlohmann::json& line);
};
