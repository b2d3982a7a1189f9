#pragma once
// The core's key constants of the XMLHttpRequest messages a page receives.
inline constexpr const char* g_qlr_string_readyState = "readyState";
inline constexpr const char* g_qlr_string_status = "status";
inline constexpr const char* g_qlr_string_header = "header";
inline constexpr const char* g_qlr_string_statusText = "statusText";
inline constexpr const char* g_qlr_string_totalSize = "totalSize";
inline constexpr const char* g_qlr_string_responseText = "responseText";
inline constexpr const char* g_qlr_string_revSize = "revSize";
inline constexpr const char* g_qlr_string_error = "error";
