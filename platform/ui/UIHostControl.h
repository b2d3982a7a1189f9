#pragma once
// The host protocol's device lines: the user's touches, typing and turning of the phone,
// and snapshots of the screen ({"tap": ...}, {"type": ...}, {"rotate": N}, {"snapshot": ...}).
// The host hands every line here first; lines that are not device lines are left alone.
// Main thread only.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class UIHostControl {
 public:
  struct Answer {
    std::optional<std::string> error;
    std::optional<nlohmann::ordered_json> line;  // printed when present
  };
  static bool handles(const nlohmann::json& line);
  static Answer serve(const nlohmann::json& line);
};
