#pragma once
// JSON text to a value, exactly as nlohmann::json::parse(text, nullptr, false) answers: the
// same value with the same number types, or a discarded value when the text is not JSON.
// Never throws; any thread.
#include <string_view>

#include <nlohmann/json_fwd.hpp>

nlohmann::json vn_parseJSON(std::string_view text);
