#pragma once
// The host protocol's audio-device line ({"audioDevice": {...}}, docs/host-protocol.md): the
// lock screen's commands and display, audio interruptions and route changes, and the system
// sounds played. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class AudioDeviceHostControl {
 public:
  // Acts on the line; prints {"nowPlaying": ...} when it asks to "show" the lock screen and
  // {"systemSounds": [...]} when it asks for those (one line when both), answers the error of
  // a bad line.
  static HostLineAnswer serve(const nlohmann::json& line);
};
