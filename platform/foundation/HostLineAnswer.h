#pragma once
// What a host control gives back for a line it serves: an error text, a line to print, or
// neither. Every host control of the layers (device, UI, core) answers with it.
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

struct HostLineAnswer {
  std::optional<std::string> error;
  std::optional<nlohmann::ordered_json> line;  // printed when present
};

// The answer for a line the control cannot serve: `error` and nothing to print.
inline HostLineAnswer hostLineError(std::string error) { return {std::move(error), std::nullopt}; }
