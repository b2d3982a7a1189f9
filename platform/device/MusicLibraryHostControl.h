#pragma once
// The host protocol's music line (docs/host-protocol.md): {"music": {"add": [{"title": T,
// "url": U}]}} adds songs to the library (no "url": a song without an asset URL);
// {"music": {"pick": [titles]}} makes the next music picker pick those songs in that order;
// {"music": {"cancel": true}} makes it cancel. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class MusicLibraryHostControl {
 public:
  // Acts on the line; answers the error of a bad one and prints nothing otherwise.
  static HostLineAnswer serve(const nlohmann::json& line);
};
