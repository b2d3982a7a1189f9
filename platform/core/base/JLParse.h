#pragma once
// The page's length notation: a number or "120" / "120px" is that many points, "50%" is
// that share of a reference length. Pure functions; any thread.
#include <optional>

#include <nlohmann/json_fwd.hpp>

// The length `value` gives against `reference`; empty when it is no length (missing,
// another kind, or text that does not read).
std::optional<double> JL_Parse_GetMeasurement(const nlohmann::json& value, double reference);
