#pragma once
// JSON text of a value for a page: never throws; invalid UTF-8 in texts is replaced.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

std::string vn_JSONText(const nlohmann::json& value);
// Appends what vn_JSONText writes between the quotes of the text `validUTF8`, which must be
// valid UTF-8 (large texts are escaped without making a JSON value of them).
void vn_appendJSONStringContent(std::string& out, std::string_view validUTF8);
// How many bytes vn_appendJSONStringContent appends for `validUTF8`.
size_t vn_JSONStringContentLength(std::string_view validUTF8);
// Writes what vn_appendJSONStringContent appends to `out`, which has room for
// vn_JSONStringContentLength bytes (at most six per byte of text); answers the end written.
char* vn_writeJSONStringContent(char* out, std::string_view validUTF8);
