#pragma once
// Measures text as the renderer will draw it (the text library, with the bundled fonts, so
// sizes are the same on every machine). Any thread.
#include <string>
#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/TextStyle.h"
#include "platform/foundation/NSRange.h"

class TextLayout {
 public:
  // The size the text needs within `maxWidth` (0: no limit), honouring the line limit.
  static CGSize measure(const std::string& text, const TextStyle& style, double maxWidth = 0);
  // The height of one line of the style's font.
  static double lineHeight(const TextStyle& style);
  // The text's composed character sequences (what the user sees as one character: a
  // surrogate pair, a base with its combining marks, an emoji sequence), in UTF-16 ranges
  // covering the text in order. Invalid UTF-8 gives none.
  static std::vector<NSRange> rangesOfComposedCharacterSequences(const std::string& utf8);
};
