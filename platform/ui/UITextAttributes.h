#pragma once
// The title text attributes of bars and bar button items (NSForegroundColorAttributeName and
// NSFontAttributeName); an absent one leaves the bar's own. The converters give the
// attributed-text form of the UI layer's fonts and colours. Plain values: any thread.
#include <optional>

#include "platform/graphics/NSAttributedString.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"

struct UITextAttributes {
  std::optional<UIColor> foregroundColor;
  std::optional<UIFont> font;
  bool operator==(const UITextAttributes&) const = default;
};

inline NSFontDescription NSFontDescriptionFromUIFont(const UIFont& font) {
  return {font.familyName, font.pointSize, font.bold, font.italic};
}
inline CGColor CGColorFromUIColor(const UIColor& color) { return {color.red, color.green, color.blue, color.alpha}; }
// Attributed-text attributes of a font and a colour.
inline NSTextAttributes NSTextAttributesMake(const UIFont& font, const UIColor& color) {
  return {NSFontDescriptionFromUIFont(font), CGColorFromUIColor(color), std::nullopt};
}
