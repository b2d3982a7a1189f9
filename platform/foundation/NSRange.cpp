/*
 * Walks UTF-8 text by character, reading the byte length from the lead byte. A four-byte character
 * counts as two UTF-16 units and a shorter one as one.
 */
#include "platform/foundation/NSRange.h"

#include <algorithm>

namespace {
size_t sequenceBytes(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }
}  // namespace

size_t NSStringUTF16Length(const std::string& s) { return NSStringUTF16Offset(s, s.size()); }

size_t NSStringByteOffset(const std::string& s, size_t units) {
  size_t i = 0, u = 0;
  while (i < s.size()) {
    const size_t n = sequenceBytes(static_cast<unsigned char>(s[i]));
    const size_t w = n == 4 ? 2 : 1;
    // Stops before a character that would overshoot: with 3 units counted and 4 asked for, a pair
    // would reach 5, so its start is returned.
    if (u + w > units) break;
    u += w;
    i = std::min(s.size(), i + n);
  }
  return i;
}

size_t NSStringUTF16Offset(const std::string& s, size_t bytes) {
  size_t i = 0, u = 0;
  bytes = std::min(bytes, s.size());
  while (i < bytes) {
    const size_t n = sequenceBytes(static_cast<unsigned char>(s[i]));
    // A character that is cut by `bytes` is not counted.
    if (i + n > bytes) break;
    u += n == 4 ? 2 : 1;
    i += n;
  }
  return u;
}

std::string NSStringSubstring(const std::string& s, NSRange range) {
  const size_t from = NSStringByteOffset(s, range.location);
  const size_t to = NSStringByteOffset(s, range.location + range.length);
  return s.substr(from, to - from);
}
