/*
 * Derives a font's family and style flags from its name, and gets line height from the text
 * layout.
 */
#include "platform/ui/UIFont.h"

#include <algorithm>
#include <cctype>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/UITextStyle.h"

UIFont UIFont::fontWithName(const std::string& name, double size) {
  UIFont font;
  font.pointSize = size;
  auto dash = name.find('-');
  // Without a dash, substr takes the whole name; "-Bold" leaves an empty family, which falls back
  // to the default face.
  font.familyName = name.substr(0, dash);
  if (font.familyName.empty()) font.familyName = "DejaVu Sans";
  if (dash != std::string::npos) {
    std::string style = name.substr(dash + 1);
    // Lowercasing lets "BoldOblique" set both flags.
    std::transform(style.begin(), style.end(), style.begin(), [](unsigned char c) { return std::tolower(c); });
    font.bold = style.find("bold") != std::string::npos;
    font.italic = style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos;
  }
  return font;
}

double UIFont::lineHeight() const {
  return TextLayout::lineHeight(UITextStyleMake(*this));
}
