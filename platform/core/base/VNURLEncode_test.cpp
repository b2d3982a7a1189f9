/*
 * Checks both escapes against fixed expected texts. The first must leave a working URL intact,
 * while the second must escape its syntax as well.
 */
#include "platform/core/base/VNURLEncode.h"

#include <gtest/gtest.h>

TEST(VNURLEncodeTest, EscapesWhatCannotStandInAURL) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The lone "%" in "100%" has no digits after it, so it is escaped, unlike the complete escapes
  // in the second case.
  for (const auto& c : {Case{"http://h/a b?q=1&r=x y#f", "http://h/a%20b?q=1&r=x%20y#f"},
                        Case{"http://h/%E4%B8%AD", "http://h/%E4%B8%AD"},  // already escaped: kept
                        Case{"http://h/\xE4\xB8\xAD", "http://h/%E4%B8%AD"},
                        Case{"http://h/100%", "http://h/100%25"},
                        Case{"http://h/\"<>\\^`{|}", "http://h/%22%3C%3E%5C%5E%60%7B%7C%7D"},
                        Case{"http://u:p@h:80/~a-b_c.d!$'()*+,;=", "http://u:p@h:80/~a-b_c.d!$'()*+,;="}}) {
    EXPECT_EQ(vn_URLEncode(c.in), c.out) << c.in;
  }
}

TEST(VNURLEncodeTest, AValueEscapeLeavesOnlyUnreservedCharacters) {
  // The "%" of an existing "%20" is itself escaped, giving "%2520".
  EXPECT_EQ(URLEncodedStringEx("https://a.b/p?x=1&y=%20 z#f"), "https%3A%2F%2Fa.b%2Fp%3Fx%3D1%26y%3D%2520%20z%23f");
  EXPECT_EQ(URLEncodedStringEx("Az09-._~"), "Az09-._~");
  EXPECT_EQ(URLEncodedStringEx("\xE4\xB8\xAD"), "%E4%B8%AD");
}
