#pragma once
// A range of text in UTF-16 units, as the platform counts, and the conversions between
// UTF-16 offsets and the UTF-8 bytes our strings hold. Plain values and pure functions.
#include <cstddef>
#include <string>

struct NSRange {
  size_t location = 0, length = 0;
  bool operator==(const NSRange&) const = default;
};

inline size_t NSMaxRange(NSRange range) { return range.location + range.length; }

// The length of UTF-8 text in UTF-16 units.
size_t NSStringUTF16Length(const std::string& utf8);
// The byte offset of UTF-16 offset `units` (past the end: the text's size; inside a
// surrogate pair: the start of its character).
size_t NSStringByteOffset(const std::string& utf8, size_t units);
// The UTF-16 offset of byte offset `bytes` (rounded down to a character's start).
size_t NSStringUTF16Offset(const std::string& utf8, size_t bytes);
// The text of the UTF-16 range, clamped to the text.
std::string NSStringSubstring(const std::string& utf8, NSRange range);
