/*
 * Gives shared names to literal texts, so that code which writes a key and code which reads it use
 * the same spelling. Being inline, each constant is one object across the whole program. They are
 * plain C strings: == between two of them compares addresses, so compare through std::string or a
 * JSON value.
 */
#pragma once
// The core's string constants for common JSON keys and values.
inline constexpr const char* g_qlr_string__www = "_www/";
// The folder prefixes end in a slash, so a relative path can follow directly: "_doc/" and "a.txt"
// make "_doc/a.txt".
inline constexpr const char* g_qlr_string__doc = "_doc/";
inline constexpr const char* g_qlr_string__documents = "_documents/";
inline constexpr const char* g_qlr_string__downloads = "_downloads/";

inline constexpr const char* g_qlr_string_authorized = "authorized";
inline constexpr const char* g_qlr_string_denied = "denied";
// Case matters in these texts: "notdetermined" would not match.
inline constexpr const char* g_qlr_string_notDetermined = "notDetermined";
inline constexpr const char* g_qlr_string_unknown = "unknown";

inline constexpr const char* g_qlr_string_id = "id";
inline constexpr const char* g_qlr_string_code = "code";
inline constexpr const char* g_qlr_string_message = "message";
inline constexpr const char* g_qlr_string_type = "type";
inline constexpr const char* g_qlr_string_file = "file";
inline constexpr const char* g_qlr_string_path = "path";
inline constexpr const char* g_qlr_string_title = "title";
inline constexpr const char* g_qlr_string_style = "style";
inline constexpr const char* g_qlr_string_icon = "icon";
inline constexpr const char* g_qlr_string_width = "width";
inline constexpr const char* g_qlr_string_height = "height";
// No leading dot here, so a file name needs one added: "photo", "." and "jpg".
inline constexpr const char* g_qlr_string_jpg = "jpg";
inline constexpr const char* g_qlr_string_png = "png";
inline constexpr const char* g_qlr_string_orientation = "orientation";
inline constexpr const char* g_qlr_string_bps = "bps";
inline constexpr const char* g_qlr_string_filename = "filename";

inline constexpr const char* g_qlr_string_light = "light";
inline constexpr const char* g_qlr_string_dark = "dark";
inline constexpr const char* g_qlr_string_appid = "appid";
inline constexpr const char* g_qlr_string_stream = "stream";
inline constexpr const char* g_qlr_string_name = "name";
