#pragma once
// The host protocol's photo-library line ({"library": ...}): fills and changes the phone's
// library, sets its permission, the user's answers and the limited selection, and lists it;
// docs/host-protocol.md lists its keys. It lives here, not with the device, because adding a
// file measures it with the media readers. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class PhotoLibraryHostControl {
 public:
  // Acts on the line; answers the error of a bad one, or what it made or lists.
  static HostLineAnswer serve(const nlohmann::json& line);
  // The library as `{"library": {"list": true}}` prints it.
  static nlohmann::ordered_json list();
};
