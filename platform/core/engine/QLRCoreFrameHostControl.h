#pragma once
// The host protocol's window lines ({"window": ID, ...}): things that happen to a window's
// page that no page call makes happen, such as load progress, a title change, the back key,
// a swipe-back gesture, the title bar's search input (docs/host-protocol.md). The host hands
// every line with a "window" key and one of these happenings here. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class QLRCoreFrameHostControl {
 public:
  using Answer = HostLineAnswer;
  static bool handles(const nlohmann::json& line);
  static Answer serve(const nlohmann::json& line);
};
