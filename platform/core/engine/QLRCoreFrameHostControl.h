#pragma once
// The host protocol's window lines ({"window": ID, ...}): things that happen to a window's
// page that no page call makes happen, such as load progress, a title change, the back key,
// a swipe-back gesture, the title bar's search input (docs/host-protocol.md). The host hands
// every line with a "window" key here (registerCoreHostLines). Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class QLRCoreFrameHostControl {
 public:
  using Answer = HostLineAnswer;
  static Answer serve(const nlohmann::json& line);
};
