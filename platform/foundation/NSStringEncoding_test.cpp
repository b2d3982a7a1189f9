#include "platform/foundation/NSStringEncoding.h"

#include <gtest/gtest.h>

TEST(NSStringEncodingTest, StrictUTF8) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {{"", true},           {"abc", true},          {"\xC3\xA9", true},     {"\xC3\x28", false},
               {"\xC0\xAF", false},  {"\xED\xA0\x80", false}, {"\xF0\x9F\x98\x80", true}, {"\xE2\x82", false}};
  for (const auto& c : cases) EXPECT_EQ(NSStringEncoding::isValidUTF8(c.bytes), c.valid) << c.bytes;
  EXPECT_FALSE(NSStringEncoding::stringWithUTF8Data({0xC3, 0x28}));
}

TEST(NSStringEncodingTest, LossyUTF8ReplacesBrokenBytes) {
  auto bytes = NSStringEncoding::dataUsingUTF8Lossy("a\xC3(b");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a\xEF\xBF\xBD(b");
}

TEST(NSStringEncodingTest, PercentEscapes) {
  EXPECT_EQ(NSStringEncoding::stringByRemovingPercentEncoding("a%2Fb%20c").value_or("(nil)"), "a/b c");
  EXPECT_EQ(NSStringEncoding::stringByRemovingPercentEncoding("%E4%BD%A0").value_or("(nil)"), "\xE4\xBD\xA0");
  for (const char* broken : {"%", "%2", "%zz", "%C3%28"})
    EXPECT_FALSE(NSStringEncoding::stringByRemovingPercentEncoding(broken)) << broken;
  EXPECT_EQ(NSStringEncoding::stringByAddingPercentEncoding("/a b/\xC3\xA9", "/"), "/a%20b/%C3%A9");
}

TEST(NSStringEncodingTest, Base64RoundTripAndStrictDecoding) {
  struct Case {
    std::string plain, encoded;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(NSStringEncoding::base64EncodedString({c.plain.begin(), c.plain.end()}), c.encoded);
    auto back = NSStringEncoding::dataFromBase64String(c.encoded);
    ASSERT_TRUE(back) << c.encoded;
    EXPECT_EQ(std::string(back->begin(), back->end()), c.plain);
  }
  for (const char* bad : {"Zg", "Z===", "Zm9v!A==", "Zg==Zg==", "not base64", "Zm 9v"})
    EXPECT_FALSE(NSStringEncoding::dataFromBase64String(bad)) << bad;
}
