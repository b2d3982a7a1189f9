/*
 * Holds the shared texts as null-terminated C strings; nothing here runs. Each constant is inline,
 * so many source files can include the header and still share one object per name, and constexpr,
 * so it is ready before run-time initialisation starts. They are pointers, so == between two of
 * them compares addresses; compare the text through std::string or std::string_view. Letter case
 * and punctuation are part of each value. Most identifiers repeat their value after the prefix but
 * some do not, so read the value, not the name.
 */
#pragma once
// The core's string constants for common JSON keys and values.
inline constexpr const char* g_qlr_string__www = "_www/";
// The trailing slash is part of the value. It keeps a prefix test exact: "_documents/a" does not
// start with "_doc/", because its fifth character is "u" and not "/". It also means a relative
// path is appended without another separator: "_doc/" plus "a.txt" gives "_doc/a.txt".
inline constexpr const char* g_qlr_string__doc = "_doc/";
inline constexpr const char* g_qlr_string__documents = "_documents/";
inline constexpr const char* g_qlr_string__downloads = "_downloads/";

inline constexpr const char* g_qlr_string_authorized = "authorized";
inline constexpr const char* g_qlr_string_denied = "denied";
// Mixed case, unlike its neighbours, and a separate value from "unknown": a check for one does not
// cover the other.
inline constexpr const char* g_qlr_string_notDetermined = "notDetermined";
inline constexpr const char* g_qlr_string_unknown = "unknown";

inline constexpr const char* g_qlr_string_id = "id";
inline constexpr const char* g_qlr_string_code = "code";
inline constexpr const char* g_qlr_string_message = "message";
inline constexpr const char* g_qlr_string_type = "type";
// Also the start of "filename" below, so a comparison must cover the whole text and not just a
// prefix.
inline constexpr const char* g_qlr_string_file = "file";
inline constexpr const char* g_qlr_string_path = "path";
inline constexpr const char* g_qlr_string_title = "title";
inline constexpr const char* g_qlr_string_style = "style";
inline constexpr const char* g_qlr_string_icon = "icon";
inline constexpr const char* g_qlr_string_width = "width";
inline constexpr const char* g_qlr_string_height = "height";
// There is no leading dot, so a file name built from this value needs its own.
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

// Native view transitions.
inline constexpr const char* g_qlr_string_slide_in_right = "slide-in-right";
// The value has hyphens where the identifier has underscores.
inline constexpr const char* g_qlr_string_slide_out_right = "slide-out-right";
inline constexpr const char* g_qlr_string_duration = "duration";

// A window's page events: the names pages listen for.
inline constexpr const char* g_qlr_string_close = "close";
inline constexpr const char* g_qlr_string_loaded = "loaded";
inline constexpr const char* g_qlr_string_titleUpdate = "titleUpdate";
inline constexpr const char* g_qlr_string_loading = "loading";
inline constexpr const char* g_qlr_string_failed = "failed";
inline constexpr const char* g_qlr_string_show = "show";
inline constexpr const char* g_qlr_string_hide = "hide";
inline constexpr const char* g_qlr_string_popGesture = "popGesture";
inline constexpr const char* g_qlr_string_maskClick = "maskClick";
inline constexpr const char* g_qlr_string_recovery = "recovery";
inline constexpr const char* g_qlr_string_slideBounce = "slideBounce";
// All lower case, while "titleUpdate" and "popGesture" are camel case; event names that differ
// only in case are different texts.
inline constexpr const char* g_qlr_string_selectchanged = "selectchanged";
inline constexpr const char* g_qlr_string_rendered = "rendered";
inline constexpr const char* g_qlr_string_resize = "resize";
inline constexpr const char* g_qlr_string_rendering = "rendering";
// The identifier and the value differ: the text is "progressChanged", with a capital C and a final
// d.
inline constexpr const char* g_qlr_string_progresschange = "progressChanged";
inline constexpr const char* g_qlr_string_pullToRefresh = "pullToRefresh";
// This value and the three after it start with "titleNView", which their identifiers leave out.
inline constexpr const char* g_qlr_string_searchInputChanged = "titleNViewSearchInputChanged";
inline constexpr const char* g_qlr_string_searchInputConfirmed = "titleNViewSearchInputConfirmed";
inline constexpr const char* g_qlr_string_searchInputClicked = "titleNViewSearchInputClicked";
inline constexpr const char* g_qlr_string_searchInputFocusChanged = "titleNViewSearchInputFocusChanged";
// Key events and their payload.
inline constexpr const char* g_qlr_string_back = "back";
// Starts with "back", which is a value of its own, so match the full text.
inline constexpr const char* g_qlr_string_backbutton = "backbutton";
inline constexpr const char* g_qlr_string_url = "url";

// Toasts, previews and menus.
inline constexpr const char* g_qlr_string_long = "long";
inline constexpr const char* g_qlr_string_left = "left";
inline constexpr const char* g_qlr_string_right = "right";
inline constexpr const char* g_qlr_string_top = "top";
inline constexpr const char* g_qlr_string_center = "center";
inline constexpr const char* g_qlr_string_bottom = "bottom";
inline constexpr const char* g_qlr_string_background = "background";
inline constexpr const char* g_qlr_string_index = "index";

// A position's keys (the geolocation feature's answers).
inline constexpr const char* g_qlr_string_timestamp = "timestamp";
inline constexpr const char* g_qlr_string_velocity = "velocity";
// A separate key from "accuracy" below; with the capital A, a case-sensitive search for "accuracy"
// does not hit this one.
inline constexpr const char* g_qlr_string_altitudeAccuracy = "altitudeAccuracy";
inline constexpr const char* g_qlr_string_accuracy = "accuracy";
inline constexpr const char* g_qlr_string_heading = "heading";
inline constexpr const char* g_qlr_string_altitude = "altitude";
inline constexpr const char* g_qlr_string_latitude = "latitude";
inline constexpr const char* g_qlr_string_longitude = "longitude";
// Login, payment and share providers as pages list them.
inline constexpr const char* g_qlr_string_description = "description";
inline constexpr const char* g_qlr_string_nativeClient = "nativeClient";

// Camera and gallery options.
inline constexpr const char* g_qlr_string_popover = "popover";
inline constexpr const char* g_qlr_string_animation = "animation";
inline constexpr const char* g_qlr_string_filter = "filter";
// A real text, not an empty string or JSON null, so a test for a missing value does not catch it.
inline constexpr const char* g_qlr_string_none = "none";
// The prefix is what makes this name legal, since default alone is a C++ keyword; the same goes
// for long above.
inline constexpr const char* g_qlr_string_default = "default";
inline constexpr const char* g_qlr_string_video = "video";
