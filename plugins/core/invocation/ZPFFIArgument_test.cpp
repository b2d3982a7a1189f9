/*
 * Pins the type table, the structure walk and the conversion of script values into storage. The
 * first two tests run rows through the static functions and print the encoding that failed; the
 * last builds arguments, converts values and reads the bytes back through storage(). libffi types
 * are compared by the address of their descriptors.
 */
#include "plugins/core/invocation/ZPFFIArgument.h"

#include <cstring>

#include <ffi.h>
#include <gtest/gtest.h>

namespace {
TEST(ZPFFIArgumentTest, TypeTable) {
  struct Row {
    char c;
    int64_t size, alignment;
    ffi_type* type;
  };
  // The last two rows are the special cases: 'v' has a size but no alignment, and 'x' is a
  // character the table does not know.
  const Row rows[] = {{'c', 1, 1, &ffi_type_sint8},    {'C', 1, 1, &ffi_type_uint8},   {'B', 1, 1, &ffi_type_sint8},
                      {'s', 2, 2, &ffi_type_sint16},   {'S', 2, 2, &ffi_type_uint16},  {'i', 4, 4, &ffi_type_sint32},
                      {'I', 4, 4, &ffi_type_uint32},   {'l', 8, 8, &ffi_type_sint32},  {'L', 8, 8, &ffi_type_uint32},
                      {'q', 8, 8, &ffi_type_sint64},   {'Q', 8, 8, &ffi_type_uint64},  {'f', 4, 4, &ffi_type_float},
                      {'d', 8, 8, &ffi_type_double},   {'@', 8, 8, &ffi_type_pointer}, {'#', 8, 8, &ffi_type_pointer},
                      {'*', 8, 8, &ffi_type_pointer},  {':', 8, 8, &ffi_type_pointer}, {'^', 8, 8, &ffi_type_pointer},
                      {'v', 1, -1, &ffi_type_void},    {'x', -1, -1, nullptr}};
  for (const auto& row : rows) {
    EXPECT_EQ(ZPFFIArgument::sizeOfTypeEncoding(row.c), row.size) << row.c;
    EXPECT_EQ(ZPFFIArgument::alignmentOfTypeEncoding(row.c), row.alignment) << row.c;
    EXPECT_EQ(ZPFFIArgument::ffi_typeForTypeEncoding(row.c), row.type) << row.c;
  }
}

TEST(ZPFFIArgumentTest, StructureWalksAndLayouts) {
  struct Row {
    std::string encoding;
    std::vector<std::string> members;
    int64_t size;
  };
  // "{S=cd}" takes 16 because d moves from offset 1 to 8; in the last row the pointer counts as
  // one 8-byte member, so 8 + 1 = 9.
  const Row rows[] = {
      {"{CGPoint=dd}", {"d", "d"}, 16},
      {"{S=cd}", {"c", "d"}, 16},
      {"{S={P=ii}d}", {"i", "i", "d"}, 16},
      {"{S=dc}", {"d", "c"}, 9},  // no padding at the end
      {"{S=^{T=ii}c}", {"^{T=ii}", "c"}, 9},
  };
  for (const auto& row : rows) {
    size_t parsed = 0;
    auto members = ZPFFIArgument::typeEncodingsFromStructureTypeEncoding(row.encoding, &parsed);
    ASSERT_TRUE(members) << row.encoding;
    EXPECT_EQ(*members, row.members) << row.encoding;
    // The count must include the outer closing brace.
    EXPECT_EQ(parsed, row.encoding.size()) << row.encoding;
    EXPECT_EQ(ZPFFIArgument::sizeOfStructure(row.encoding), row.size) << row.encoding;
  }
  // Both encodings end with a brace still open, which the walk reports as empty and the size
  // function as -1.
  EXPECT_FALSE(ZPFFIArgument::typeEncodingsFromStructureTypeEncoding("{S={P=ii}d"));
  EXPECT_EQ(ZPFFIArgument::sizeOfStructure("{S=ii"), -1);
}

TEST(ZPFFIArgumentTest, StoresScriptValuesByTheTable) {
  ZPFFIArgument i;
  ASSERT_TRUE(i.setTypeEncoding('i'));
  // The fraction is cut off, not rounded.
  ASSERT_TRUE(i.fromValue({3.9, nullptr}));
  int32_t n = 0;
  std::memcpy(&n, i.storage(), 4);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(i.ffi_type(), &ffi_type_sint32);

  ZPFFIArgument c;
  ASSERT_TRUE(c.setTypeEncoding('c'));
  // 300 does not fit in 8 bits; the low byte is kept, which is 44, instead of saturating at 127.
  ASSERT_TRUE(c.fromValue({300, nullptr}));
  EXPECT_EQ(*static_cast<int8_t*>(c.storage()), static_cast<int8_t>(300));

  ZPFFIArgument b;
  ASSERT_TRUE(b.setTypeEncoding('B'));
  ASSERT_TRUE(b.fromValue({true, nullptr}));
  EXPECT_EQ(*static_cast<uint8_t*>(b.storage()), 1);

  ZPFFIArgument ret;
  // Set before the encoding, because that call sizes the storage: the 2 bytes of 's' are raised to
  // 8.
  ret.setIsReturnValue(true);
  ASSERT_TRUE(ret.setTypeEncoding('s'));
  EXPECT_EQ(ret.storageSize(), 8u);

  ZPFFIArgument bad;
  EXPECT_FALSE(bad.setTypeEncoding('x'));
  // The refused encoding left no storage, so the conversion fails before it looks at the value.
  EXPECT_FALSE(bad.fromValue({1, nullptr}));
  ZPFFIArgument text;
  ASSERT_TRUE(text.setTypeEncoding('i'));
  EXPECT_FALSE(text.fromValue({"seven", nullptr})) << "text is not a number";

  ZPFFIArgument pointer;
  ASSERT_TRUE(pointer.setTypeEncoding('^'));
  // The pointer encoding may follow the type character here, since '^' has a fixed size and the
  // full encoding is read only during conversion.
  pointer.setPointerTypeEncoding("^{OpaqueJSValue=}");
  EXPECT_TRUE(pointer.fromValue({nullptr, nullptr}));
  ZPFFIArgument other;
  ASSERT_TRUE(other.setTypeEncoding('^'));
  other.setPointerTypeEncoding("^i");
  EXPECT_FALSE(other.fromValue({nullptr, nullptr}));
}
}  // namespace
