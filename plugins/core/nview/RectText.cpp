/*
 * Writes a rectangle as text, cutting fractions toward zero: 10.9 becomes 10, -0.5 becomes 0.
 */
#include "plugins/core/nview/RectText.h"

std::string rectText(const CGRect& r) {
  return std::to_string(static_cast<int>(r.origin.x)) + "," + std::to_string(static_cast<int>(r.origin.y)) + " " +
         std::to_string(static_cast<int>(r.size.width)) + "x" + std::to_string(static_cast<int>(r.size.height));
}
