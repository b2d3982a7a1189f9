#pragma once
// The platform's method type encodings: one character per simple type, "{Name=...}" for a
// structure, "^" before a pointee, "[N type]" for an array, "(...)" for a union, digits for
// frame offsets. Pure functions; any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ObjCTypeLayout {
  size_t size = 0;
  size_t alignment = 1;
};

// The end of the type that starts at `pos` (qualifiers and trailing offset digits included);
// npos when the text is not a complete type.
size_t objcSkipType(std::string_view types, size_t pos);
// One type without qualifiers or offset digits, as written at `pos`.
std::string objcTypeAt(std::string_view types, size_t pos);
// A method's encoding split into its return type and argument types, offsets removed; empty
// when the text is not a complete encoding.
std::vector<std::string> objcSplitMethodTypes(std::string_view types);
// The C layout of a type (structures padded at the end, as the compiler lays them out);
// empty for "v", unknown characters and malformed text.
std::optional<ObjCTypeLayout> objcTypeLayout(std::string_view type);
