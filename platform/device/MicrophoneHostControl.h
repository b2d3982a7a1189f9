#pragma once
// The host protocol's microphone line ({"microphone": {...}}, docs/host-protocol.md): the
// permission and the prompt's answer, and sound to hear (a tone or a WAV file). Main thread
// only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class MicrophoneHostControl {
 public:
  // Acts on the line; answers the error of a bad one and prints nothing otherwise.
  static HostLineAnswer serve(const nlohmann::json& line);
};
