#pragma once
// The page's length notation: a number or "120" / "120px" is that many points, "50%" is
// that share of a reference length. Pure functions; any thread.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The length `value` gives against `reference`; empty when it is no length (missing,
// another kind, or text that does not read).
std::optional<double> JL_Parse_GetMeasurement(const nlohmann::json& value, double reference);

// getMeasure:withStaff:, the form the option records read: YES when `measure` is no length
// (`value` is left alone), NO when it is one, with `value` set to it against `withStaff`.
bool getMeasure(const std::string& measure, double withStaff, double& value);
