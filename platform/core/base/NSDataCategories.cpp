/*
 * Filters the text to the alphabet, then rebuilds the padding from the count, since existing "="
 * signs are dropped too.
 */
#include "platform/core/base/NSDataCategories.h"

#include <cctype>

#include "platform/foundation/NSStringEncoding.h"

std::optional<std::vector<uint8_t>> vn_dataFromBase64String(const std::string& text) {
  std::string clean;
  clean.reserve(text.size());
  for (const unsigned char c : text)
    if (std::isalnum(c) || c == '+' || c == '/') clean += static_cast<char>(c);
  // One leftover character holds 6 bits, too few for a byte.
  if (clean.size() % 4 == 1) return std::nullopt;
  while (clean.size() % 4 != 0) clean += '=';
  return NSStringEncoding::dataFromBase64String(clean);
}
