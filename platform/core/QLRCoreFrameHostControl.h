#pragma once
// The host protocol's window lines ({"window": ID, ...}): things that happen to a window's
// page that no page call makes happen, such as load progress, a title change, the back key,
// a swipe-back gesture, the title bar's search input (docs/host-protocol.md). The host hands
// every line with a "window" key and one of these happenings here. Main thread only.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class QLRCoreFrameHostControl {
 public:
  struct Answer {
    std::optional<std::string> error;
    std::optional<nlohmann::ordered_json> line;  // printed when present
  };
  static bool handles(const nlohmann::json& line);
  static Answer serve(const nlohmann::json& line);
};
