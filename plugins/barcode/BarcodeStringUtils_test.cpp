/*
 * Pins the byte heuristics, the hand-over to the detector and the mapping of detector names, each
 * with small byte strings. The same unsettled GB 18030 bytes go through several paths, which shows
 * what each one adds: ISO-8859-1 from the heuristics alone, GB 18030 with the detector, Big5 when
 * the hints name it.
 */
#include "plugins/barcode/BarcodeStringUtils.h"

#include <gtest/gtest.h>

#include "platform/barcode/BarcodeDecodeHints.h"
#include "platform/foundation/NSStringEncoding.h"

namespace {
using E = NSStringEncoding;
using Bytes = std::vector<uint8_t>;

// "条形码中文内容测试一下" in GB 18030: the heuristics rule Shift_JIS out and cannot settle it.
const Bytes kUnsettledGB18030Bytes = {0xCC, 0xF5, 0xD0, 0xCE, 0xC2, 0xEB, 0xD6, 0xD0, 0xCE, 0xC4, 0xC4,
                                      0xDA, 0xC8, 0xDD, 0xB2, 0xE2, 0xCA, 0xD4, 0xD2, 0xBB, 0xCF, 0xC2};
}  // namespace

TEST(BarcodeStringUtilsTest, HeuristicGuesses) {
  // The expected values assume a system encoding other than Shift_JIS and Japanese EUC; on such a
  // system plain ASCII would give Shift_JIS. The two accent cases differ in their path: a final
  // 0xE9 lacks its second byte, which rules Shift_JIS out, while 0xE9 before a letter leaves it
  // possible and 0 symbols in 11 bytes decides for ISO-8859-1.
  struct Case {
    const char* what;
    Bytes bytes;
    uint64_t expected;
  } cases[] = {
      {"empty: both Shift_JIS and Latin 1 possible, no other-high bytes against 0", {}, E::ShiftJIS},
      {"plain ASCII", {'a', 'b', 'c'}, E::ISOLatin1},
      {"UTF-8 with a two-byte character", {'h', 0xC3, 0xA9}, E::UTF8},
      {"UTF-8 four-byte character", {0xF0, 0x9F, 0x98, 0x80}, E::UTF8},
      {"a byte order mark before ASCII", {0xEF, 0xBB, 0xBF, 'a'}, E::UTF8},
      {"Shift_JIS double-byte run of 3", {0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA}, E::ShiftJIS},
      {"Shift_JIS katakana run of 3", {0xB1, 0xB2, 0xB3}, E::ShiftJIS},
      {"exactly two katakana", {'a', 0xB1, 0xB2}, E::ShiftJIS},
      {"many other-high bytes", {'a', 'b', 0xA9, 'c'}, E::ShiftJIS},
      {"Latin 1 with a trailing accent", {'c', 'a', 'f', 0xE9}, E::ISOLatin1},
      {"Latin 1 accents in the middle", {'c', 0xE9, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}, E::ISOLatin1},
      {"GB 18030 that nothing settles", kUnsettledGB18030Bytes, E::ISOLatin1},
      {"no encoding possible", {0x80, 0xFF}, E::systemEncoding()},
  };
  // Names no encoding, so the walk over the bytes takes place.
  BarcodeDecodeHints hints;
  for (const auto& c : cases) EXPECT_EQ(BarcodeStringUtils::guessEncoding(c.bytes, hints), c.expected) << c.what;

  BarcodeDecodeHints big5;
  big5.setEncoding(E::Big5);
  EXPECT_EQ(BarcodeStringUtils::guessEncoding({'a'}, big5), E::Big5);
  std::string charset;
  // The named encoding ends the guess before the detector, so charset stays empty even with the
  // flag on.
  EXPECT_EQ(BarcodeStringUtils::uchardetGuessEncoding(kUnsettledGB18030Bytes, big5, true, charset), E::Big5);
  EXPECT_EQ(charset, "");
}

TEST(BarcodeStringUtilsTest, TheDetectorSettlesWhatTheHeuristicsCannot) {
  BarcodeDecodeHints hints;
  // Starts non-empty to show that the name is added and not assigned.
  std::string charset = "x";
  EXPECT_EQ(BarcodeStringUtils::uchardetGuessEncoding(kUnsettledGB18030Bytes, hints, true, charset), E::GB18030);
  EXPECT_EQ(charset, "xGB2312");  // appended, no separator
  charset.clear();
  // The flag controls only the reported name; the detector is asked and the encoding found either
  // way.
  EXPECT_EQ(BarcodeStringUtils::uchardetGuessEncoding(kUnsettledGB18030Bytes, hints, false, charset), E::GB18030);
  EXPECT_EQ(charset, "");
  // Settled by the heuristics: the detector is not asked and nothing is appended.
  EXPECT_EQ(BarcodeStringUtils::uchardetGuessEncoding({'h', 0xC3, 0xA9}, hints, true, charset), E::UTF8);
  EXPECT_EQ(charset, "");
}

TEST(BarcodeStringUtilsTest, DetectedNamesMapToEncodingsAndReportedNames) {
  struct Case {
    std::string name;
    uint64_t encoding;
    std::string reported;
  } cases[] = {
      {"GB18030", E::GB18030, "GB2312"}, {"HZ-GB-2312", E::HZGB2312, ""},   {"BIG5", E::Big5, "BIG5"},
      {"UTF-8", E::UTF8, "UTF-8"},       {"ISO-8859-7", E::ISOLatin1, ""}, {"ISO-2022-JP", E::ISOLatin1, ""},
      {"SHIFT_JIS", E::ShiftJIS, ""},    {"EUC-KR", E::systemEncoding(), ""},
      {"WINDOWS-1251", E::systemEncoding(), ""},
      {"gb18030", E::systemEncoding(), ""},  // case-sensitive
      {"", E::systemEncoding(), ""},
  };
  for (const auto& c : cases) {
    // A leftover value proves that names without a reported form clear the output.
    std::string reported = "stale";
    EXPECT_EQ(BarcodeStringUtils::encodingForDetectedName(c.name, reported), c.encoding) << c.name;
    EXPECT_EQ(reported, c.reported) << c.name;
  }
  // What the HZ name answers decodes HZ text.
  std::string reported;
  auto hz = BarcodeStringUtils::encodingForDetectedName("HZ-GB-2312", reported);
  // HZ writes GB 2312 between ~{ and ~} with the top bits off: 0x56 0x50 stands for 0xD6 0xD0, the
  // character 中.
  EXPECT_EQ(NSStringEncoding::stringWithData({'~', '{', 0x56, 0x50, '~', '}'}, hz), "\xE4\xB8\xAD");
}
