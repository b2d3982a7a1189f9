/*
 * Parses type encodings, splits method signatures into single types and computes size and
 * alignment for 64-bit data. skipBare finds where one type ends and the other functions build on
 * it: objcSkipType also passes the frame offset, objcTypeAt cuts the type out without qualifiers,
 * and objcSplitMethodTypes alternates the two. objcTypeLayout recurses through arrays, structures
 * and unions. Malformed text is reported as npos, an empty result or nullopt.
 */
#include "platform/runtime/ObjCTypeEncoding.h"

#include <cctype>

namespace {
bool isQualifier(char c) { return c == 'r' || c == 'n' || c == 'N' || c == 'o' || c == 'O' || c == 'R' || c == 'V' || c == 'A'; }

// Accepts a leading minus, and returns pos unchanged when no number is there, so offsets are
// optional.
size_t skipDigits(std::string_view t, size_t pos) {
  if (pos < t.size() && t[pos] == '-') ++pos;
  while (pos < t.size() && std::isdigit(static_cast<unsigned char>(t[pos]))) ++pos;
  return pos;
}

// The end of the bare type at pos (no offsets).
size_t skipBare(std::string_view t, size_t pos) {
  while (pos < t.size() && isQualifier(t[pos])) ++pos;
  if (pos >= t.size()) return std::string_view::npos;
  char c = t[pos];
  switch (c) {
    // A pointer includes its pointee, so "^{T=ii}" is skipped as one type.
    case '^': return skipBare(t, pos + 1);
    case '@':
      if (pos + 1 < t.size() && t[pos + 1] == '?') return pos + 2;  // a block
      if (pos + 1 < t.size() && t[pos + 1] == '"') {                // @"ClassName"
        auto close = t.find('"', pos + 2);
        return close == std::string_view::npos ? close : close + 1;
      }
      return pos + 1;
    case '[': {
      // The element count comes before the element type: in "[4i]" this passes the 4, and the
      // closing bracket must follow the "i".
      size_t p = skipDigits(t, pos + 1);
      p = skipBare(t, p);
      if (p == std::string_view::npos || p >= t.size() || t[p] != ']') return std::string_view::npos;
      return p + 1;
    }
    case '{':
    case '(': {
      char close = c == '{' ? '}' : ')';
      size_t p = pos + 1;
      while (p < t.size() && t[p] != '=' && t[p] != close) ++p;
      if (p >= t.size()) return std::string_view::npos;
      // A structure given by name alone, such as "{S}", can be skipped, but objcTypeLayout has no
      // members to measure and returns nullopt.
      if (t[p] == close) return p + 1;
      ++p;
      while (p < t.size() && t[p] != close) {
        p = skipBare(t, p);
        if (p == std::string_view::npos) return p;
      }
      return p < t.size() ? p + 1 : std::string_view::npos;
    }
    case 'b': return skipDigits(t, pos + 1);  // bit field
    default:
      // A digit where a type should start means malformed text; accepting it would turn a stray
      // offset into a type.
      if (std::isdigit(static_cast<unsigned char>(c))) return std::string_view::npos;
      return pos + 1;
  }
}

// Rounds up to a multiple: offset 9 with alignment 8 gives (9 + 7) / 8 * 8 = 16.
size_t alignUp(size_t offset, size_t alignment) { return alignment > 1 ? (offset + alignment - 1) / alignment * alignment : offset; }
}  // namespace

// For "@0:8" at position 0 the bare type ends at 1 and the offset at 2, where the next type
// starts.
size_t objcSkipType(std::string_view types, size_t pos) {
  size_t end = skipBare(types, pos);
  return end == std::string_view::npos ? end : skipDigits(types, end);
}

std::string objcTypeAt(std::string_view types, size_t pos) {
  while (pos < types.size() && isQualifier(types[pos])) ++pos;
  size_t end = skipBare(types, pos);
  if (end == std::string_view::npos) return {};
  return std::string(types.substr(pos, end - pos));
}

std::vector<std::string> objcSplitMethodTypes(std::string_view types) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < types.size()) {
    std::string one = objcTypeAt(types, pos);
    size_t end = objcSkipType(types, pos);
    // All or nothing: one bad type discards those already split. Empty input also gives an empty
    // list, so callers cannot tell the two apart.
    if (one.empty() || end == std::string_view::npos) return {};
    out.push_back(std::move(one));
    pos = end;
  }
  return out;
}

std::optional<ObjCTypeLayout> objcTypeLayout(std::string_view type) {
  size_t pos = 0;
  while (pos < type.size() && isQualifier(type[pos])) ++pos;
  if (pos >= type.size()) return std::nullopt;
  switch (type[pos]) {
    case 'c': case 'C': case 'B': return ObjCTypeLayout{1, 1};
    case 's': case 'S': return ObjCTypeLayout{2, 2};
    case 'i': case 'I': case 'f': return ObjCTypeLayout{4, 4};
    case 'l': case 'L': case 'q': case 'Q': case 'd':
    case '@': case '#': case ':': case '*': case '^': return ObjCTypeLayout{8, 8};
    case '[': {
      size_t p = pos + 1;
      size_t count = 0;
      while (p < type.size() && std::isdigit(static_cast<unsigned char>(type[p]))) count = count * 10 + (type[p++] - '0');
      auto element = objcTypeLayout(objcTypeAt(type, p));
      if (!element) return std::nullopt;
      // No padding is added between elements, because an element's size is already a multiple of
      // its alignment.
      return ObjCTypeLayout{element->size * count, element->alignment};
    }
    case '{':
    case '(': {
      bool isUnion = type[pos] == '(';
      char close = isUnion ? ')' : '}';
      size_t p = type.find('=', pos);
      if (p == std::string_view::npos) return std::nullopt;
      ++p;
      // Alignment starts at 1, so a structure with no members, "{S=}", comes out as size 0 and
      // alignment 1.
      ObjCTypeLayout layout{0, 1};
      while (p < type.size() && type[p] != close) {
        auto member = objcTypeLayout(objcTypeAt(type, p));
        size_t end = skipBare(type, p);
        if (!member || end == std::string_view::npos) return std::nullopt;
        // Union members overlap, so the largest decides. Structure members follow one another,
        // each moved up to its own alignment first.
        if (isUnion) layout.size = std::max(layout.size, member->size);
        else layout.size = alignUp(layout.size, member->alignment) + member->size;
        layout.alignment = std::max(layout.alignment, member->alignment);
        p = end;
      }
      if (p >= type.size()) return std::nullopt;
      // Tail padding keeps the next element of an array aligned: "{S=dc}" ends at 9 and becomes
      // 16.
      layout.size = alignUp(layout.size, layout.alignment);
      return layout;
    }
    default: return std::nullopt;
  }
}
