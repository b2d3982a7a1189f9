#pragma once
// JSON text of a value for a page: never throws; invalid UTF-8 in texts is replaced.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

std::string vn_JSONText(const nlohmann::json& value);
// Appends what vn_JSONText writes between the quotes of the text `validUTF8`, which must be
// valid UTF-8 (large texts are escaped without making a JSON value of them).
void vn_appendJSONStringContent(std::string& out, std::string_view validUTF8);
