#pragma once
// The core's string constants for the keys of native views and their draw items.
inline constexpr const char* g_qlr_string_tag = "tag";
inline constexpr const char* g_qlr_string_position = "position";
inline constexpr const char* g_qlr_string_src = "src";
inline constexpr const char* g_qlr_string_color = "color";
inline constexpr const char* g_qlr_string_text = "text";
inline constexpr const char* g_qlr_string_uuid = "uuid";
inline constexpr const char* g_qlr_string_styles = "styles";
inline constexpr const char* g_qlr_string_baseURL = "baseURL";
inline constexpr const char* g_qlr_string_fontSrc = "fontSrc";
inline constexpr const char* g_qlr_string_family = "family";
