/*
 * Byte-wise substring and suffix tests, and a one-line text measurement.
 */
#include "plugins/media/picker/NSStringQmExtension.h"

#include <algorithm>

#include "platform/graphics/TextLayout.h"

bool qm_containsString(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The size check comes first, as the subtraction would wrap for a longer suffix.
bool qm_hasSuffix(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

CGSize qm_calculateSizeWithAttributes(const std::string& text, const UIFont& font, CGSize maxSize) {
  TextStyle style;
  style.family = font.familyName;
  style.pointSize = font.pointSize;
  style.bold = font.bold;
  style.italic = font.italic;
  style.numberOfLines = 1;
  const CGSize measured = TextLayout::measure(text, style);
  // Each side is cut on its own: text too wide keeps its measured height.
  return CGSizeMake(std::min(measured.width, maxSize.width), std::min(measured.height, maxSize.height));
}
