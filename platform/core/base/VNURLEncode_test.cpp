#include "platform/core/base/VNURLEncode.h"

#include <gtest/gtest.h>

TEST(VNURLEncodeTest, EscapesWhatCannotStandInAURL) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const auto& c : {Case{"http://h/a b?q=1&r=x y#f", "http://h/a%20b?q=1&r=x%20y#f"},
                        Case{"http://h/%E4%B8%AD", "http://h/%E4%B8%AD"},  // already escaped: kept
                        Case{"http://h/\xE4\xB8\xAD", "http://h/%E4%B8%AD"},
                        Case{"http://h/100%", "http://h/100%25"},
                        Case{"http://h/\"<>\\^`{|}", "http://h/%22%3C%3E%5C%5E%60%7B%7C%7D"},
                        Case{"http://u:p@h:80/~a-b_c.d!$'()*+,;=", "http://u:p@h:80/~a-b_c.d!$'()*+,;="}}) {
    EXPECT_EQ(vn_URLEncode(c.in), c.out) << c.in;
  }
}
