#pragma once
// How the option records read a value: a boolean or numeric field takes a JSON number or
// boolean, or text as the platform reads numbers and truth from text (leading blanks, a
// sign, decimal digits; "true", "yes" and digits 1 to 9 are YES); any other value counts as
// absent. Private to the option records. Pure functions; any thread.
#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace zpoption {
std::optional<bool> boolValue(const nlohmann::json& value);
std::optional<int64_t> integerValue(const nlohmann::json& value);
std::optional<double> floatValue(const nlohmann::json& value);
// An integer value as a 32-bit field holds it: saturated at the field's limits.
int32_t int32Value(int64_t value);
}  // namespace zpoption
