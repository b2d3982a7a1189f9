/*
 * Checks the conversions on one text whose characters take 1, 2, 3, 4 and 1 bytes, 11 in all. They
 * start at bytes 0, 1, 3, 6 and 10 and at units 0, 1, 2, 3 and 5.
 */
#include "platform/foundation/NSRange.h"

#include <gtest/gtest.h>

TEST(NSRangeTest, CountsUTF16UnitsOfUTF8Text) {
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // a é 中 😀 z
  EXPECT_EQ(NSStringUTF16Length(text), 6u);
  EXPECT_EQ(NSStringByteOffset(text, 3), 6u);
  EXPECT_EQ(NSStringByteOffset(text, 4), 6u);  // inside the pair: its start
  EXPECT_EQ(NSStringByteOffset(text, 5), 10u);
  EXPECT_EQ(NSStringByteOffset(text, 99), text.size());
  EXPECT_EQ(NSStringUTF16Offset(text, 10), 5u);
  EXPECT_EQ(NSStringSubstring(text, {3, 2}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(NSMaxRange({3, 2}), 5u);
}
