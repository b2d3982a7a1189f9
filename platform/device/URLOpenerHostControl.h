#pragma once
// The host protocol's opened-URL line ({"openedURLs": true}): prints every URL the app
// opened in other apps, in order (platform/device/URLOpener). Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class URLOpenerHostControl {
 public:
  static HostLineAnswer serve(const nlohmann::json& line);
};
