#pragma once
// How the file plugin's actions read their values: slot 1 of the call's arguments is the
// array (or dictionary) of the action's values. Pure functions; any thread.
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ZPFileArguments {
// The value at `index`; null when missing.
const nlohmann::json& slot(const nlohmann::json& values, size_t index);
// The text at `index`; nullopt when it is no string.
std::optional<std::string> textAt(const nlohmann::json& values, size_t index);
}  // namespace ZPFileArguments
