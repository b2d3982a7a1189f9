/*
 * Copies font, colour and alignment into one flat style; alignment 4 becomes 0 and other values
 * pass through unchanged.
 */
#include "platform/ui/UITextStyle.h"

TextStyle UITextStyleMake(const UIFont& font, const UIColor& color, int64_t alignment) {
  TextStyle s;
  s.family = font.familyName;
  s.pointSize = font.pointSize;
  s.bold = font.bold;
  s.italic = font.italic;
  s.color = {color.red, color.green, color.blue, color.alpha};
  s.alignment = alignment == 4 ? 0 : alignment;  // natural
  return s;
}
