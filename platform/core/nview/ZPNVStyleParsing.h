#pragma once
// Private to platform/core's native views: reading the page's lengths, colours and text
// styles. Pure functions; any thread.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/graphics/CGColor.h"
#include "platform/graphics/TextStyle.h"

namespace zpnv {
// A number of points, "12"/"12px", or "50%" of `reference`; none for "auto" and the rest.
std::optional<double> length(const nlohmann::json& value, double reference);
// A CSS colour text; none for anything else.
std::optional<CGColor> color(const nlohmann::json& value);

// A text style and where the text sits vertically in its rect.
struct TextLook {
  TextStyle style;
  int verticalAlign = 1;  // 0 top, 1 middle, 2 bottom
  std::string decoration;  // "underline", "line-through" or empty
};
// "size" (default 16), "color" (default black), "family", "weight", "style", "align"
// (default centre), "verticalAlign" (default middle), "whiteSpace" ("normal" wraps),
// "overflow" ("ellipsis"), "decoration".
TextLook textLook(const nlohmann::json& styles);

// The rich-text subset as the text library's markup (valid for any input); `plain` gets the
// bare text.
std::string richTextMarkup(const std::string& html, std::string* plain = nullptr);
// The text escaped as markup.
std::string escapeMarkup(const std::string& text);
}  // namespace zpnv
