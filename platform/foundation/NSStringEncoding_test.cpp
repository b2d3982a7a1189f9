/*
 * Checks the encodings mostly through tables of input and expected result, with broken input
 * beside good input. Failing cases expect nullopt, which differs from an empty text. Expected
 * texts are written as UTF-8 bytes, so they don't depend on how the source file is read.
 */
#include "platform/foundation/NSStringEncoding.h"

#include <gtest/gtest.h>

TEST(NSStringEncodingTest, StrictUTF8) {
  // The refused cases break different rules: C3 28 lacks a continuation byte, C0 AF is overlong,
  // ED A0 80 is a surrogate and E2 82 is cut short.
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {{"", true},           {"abc", true},          {"\xC3\xA9", true},     {"\xC3\x28", false},
               {"\xC0\xAF", false},  {"\xED\xA0\x80", false}, {"\xF0\x9F\x98\x80", true}, {"\xE2\x82", false}};
  for (const auto& c : cases) EXPECT_EQ(NSStringEncoding::isValidUTF8(c.bytes), c.valid) << c.bytes;
  EXPECT_FALSE(NSStringEncoding::stringWithUTF8Data({0xC3, 0x28}));
}

TEST(NSStringEncodingTest, LossyUTF8ReplacesBrokenBytes) {
  // C3 announces a second byte, but "(" can't be one, so C3 alone is replaced.
  auto bytes = NSStringEncoding::dataUsingUTF8Lossy("a\xC3(b");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a\xEF\xBF\xBD(b");
}

TEST(NSStringEncodingTest, PercentEscapes) {
  EXPECT_EQ(NSStringEncoding::stringByRemovingPercentEncoding("a%2Fb%20c").value_or("(nil)"), "a/b c");
  EXPECT_EQ(NSStringEncoding::stringByRemovingPercentEncoding("%E4%BD%A0").value_or("(nil)"), "\xE4\xBD\xA0");
  // The first three are broken escapes. "%C3%28" unescapes well, yet its bytes are not valid
  // UTF-8.
  for (const char* broken : {"%", "%2", "%zz", "%C3%28"})
    EXPECT_FALSE(NSStringEncoding::stringByRemovingPercentEncoding(broken)) << broken;
  // "/" stays because it is in the allowed set, while é is escaped as its two bytes.
  EXPECT_EQ(NSStringEncoding::stringByAddingPercentEncoding("/a b/\xC3\xA9", "/"), "/a%20b/%C3%A9");
}

TEST(NSStringEncodingTest, Base64RoundTripAndStrictDecoding) {
  // The lengths cover each remainder by three: one byte left over gives "==", two give "=", and
  // none gives no padding.
  struct Case {
    std::string plain, encoded;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(NSStringEncoding::base64EncodedString({c.plain.begin(), c.plain.end()}), c.encoded);
    auto back = NSStringEncoding::dataFromBase64String(c.encoded);
    // Stops the test here on a failed decode, because the next line dereferences the result.
    ASSERT_TRUE(back) << c.encoded;
    EXPECT_EQ(std::string(back->begin(), back->end()), c.plain);
  }
  // "Zg", "not base64" and "Zm 9v" fail on length, since 2, 10 and 5 are not multiples of 4.
  // "Z===" pads too early, "!" is outside the alphabet, and "Zg==Zg==" has padding before the last
  // group.
  for (const char* bad : {"Zg", "Z===", "Zm9v!A==", "Zg==Zg==", "not base64", "Zm 9v"})
    EXPECT_FALSE(NSStringEncoding::dataFromBase64String(bad)) << bad;
}

TEST(NSStringEncodingTest, DecodesCharacterSets) {
  using E = NSStringEncoding;
  // Each row goes through stringWithData(), so the table covers all three routes: the strict UTF-8
  // check, the HZ decoder and iconv. Among the HZ failures, one pair is cut short, one escape is
  // unknown and one has high bytes outside a pair section.
  struct Case {
    uint64_t encoding;
    std::vector<uint8_t> bytes;
    std::optional<std::string> text;
  } cases[] = {
      {E::GB18030, {0xD6, 0xD0, 0xCE, 0xC4}, "\xE4\xB8\xAD\xE6\x96\x87"},        // 中文
      {E::GB18030, {0x81, 0x30, 0x81, 0x30}, "\xC2\x80"},                        // a four-byte sequence
      {E::Big5, {0xA4, 0xA4, 0xA4, 0xE5}, "\xE4\xB8\xAD\xE6\x96\x87"},           // 中文
      {E::ShiftJIS, {0x93, 0xFA, 0x96, 0x7B, 0xB1}, "\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\xB1"},  // 日本ｱ
      {E::JapaneseEUC, {0xC6, 0xFC}, "\xE6\x97\xA5"},
      {E::ISOLatin1, {0x41, 0xE9, 0x80}, "A\xC3\xA9\xC2\x80"},                   // any byte decodes
      {E::MacOSRoman, {0x8E}, "\xC3\xA9"},
      {E::UTF8, {0xC3, 0xA9}, "\xC3\xA9"},
      {E::isoLatinEncoding(5), {0xB0}, "\xD0\x90"},                              // Cyrillic А
      {E::UTF16BigEndian, {0x00, 0x41, 0x4E, 0x2D}, "A\xE4\xB8\xAD"},
      {E::EUCKR, {0xB0, 0xA1}, "\xEA\xB0\x80"},                                 // 가
      {E::HZGB2312, {'a', '~', '{', 0x56, 0x50, 0x4E, 0x44, '~', '}', '~', '~', 'b'}, "a\xE4\xB8\xAD\xE6\x96\x87~b"},
      {E::HZGB2312, {'a', '~', '\n', 'b'}, "ab"},
      // Bytes that are not text in the encoding, and encodings the platform does not know.
      {E::UTF8, {0xD6, 0xD0}, std::nullopt},
      {E::ShiftJIS, {0x80}, std::nullopt},
      {E::GB18030, {0xFF}, std::nullopt},
      {E::Big5, {0xA4}, std::nullopt},
      {E::ASCII, {0xE9}, std::nullopt},
      {E::HZGB2312, {'~', '{', 0x56}, std::nullopt},
      {E::HZGB2312, {'~', 'x'}, std::nullopt},
      {E::HZGB2312, {0xD6, 0xD0}, std::nullopt},
      {12345, {'a'}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The encoding is printed in hexadecimal on a failure, as most of the large numbers are
    // written that way in the header.
    EXPECT_EQ(NSStringEncoding::stringWithData(c.bytes, c.encoding), c.text) << std::hex << c.encoding;
  }
  EXPECT_EQ(NSStringEncoding::systemEncoding(), NSStringEncoding::MacOSRoman);
  EXPECT_EQ(NSStringEncoding::isoLatinEncoding(1), NSStringEncoding::ISOLatin1);
  // Part 12 lies inside the range but is excepted, and 17 is just past its end; both give 0.
  EXPECT_EQ(NSStringEncoding::isoLatinEncoding(12), 0u);
  EXPECT_EQ(NSStringEncoding::isoLatinEncoding(17), 0u);
}
