#pragma once
// JSON text of a value for a page: never throws; invalid UTF-8 in texts is replaced.
#include <string>

#include <nlohmann/json_fwd.hpp>

std::string vn_JSONText(const nlohmann::json& value);
