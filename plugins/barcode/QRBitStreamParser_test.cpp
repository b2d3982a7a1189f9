#include "plugins/barcode/QRBitStreamParser.h"

#include <gtest/gtest.h>

#include "platform/barcode/BarcodeDecodeHints.h"
#include "platform/barcode/BarcodeReader.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Builds a symbol's data bits, most significant first, padded with zeros to whole bytes.
class Bits {
 public:
  Bits& put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits_.push_back((value >> i) & 1);
    return *this;
  }
  Bits& mode(uint32_t indicator) { return put(indicator, 4); }
  Bits& bytes(const Bytes& data) {
    for (auto b : data) put(b, 8);
    return *this;
  }
  // A byte segment at versions 1 to 9.
  Bits& byteSegment(const Bytes& data) { return mode(4).put(static_cast<uint32_t>(data.size()), 8).bytes(data); }
  Bits& numericSegment(const std::string& digits) {
    mode(1).put(static_cast<uint32_t>(digits.size()), 10);
    size_t i = 0;
    for (; i + 3 <= digits.size(); i += 3) put(std::stoi(digits.substr(i, 3)), 10);
    if (digits.size() - i == 2) put(std::stoi(digits.substr(i)), 7);
    if (digits.size() - i == 1) put(std::stoi(digits.substr(i)), 4);
    return *this;
  }
  Bytes data() const {
    Bytes out((bits_.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits_.size(); ++i)
      if (bits_[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return out;
  }

 private:
  std::vector<int> bits_;
};

// The text, or "FORMAT ERROR".
std::string parse(const Bits& bits, bool autoDecodeCharset = false, int version = 1) {
  NSError error;
  auto r = QRBitStreamParser::decode(bits.data(), version, "M", BarcodeDecodeHints(), &error, autoDecodeCharset);
  if (!r) return error.code == kBarcodeFormatError ? "FORMAT ERROR" : "OTHER ERROR";
  return r->text;
}

const std::string kMarker = kBarcodeCharsetMarker;
// "条形码中文内容测试一下": GB 18030 bytes that only the character-set detector settles.
const Bytes kGB18030Bytes = {0xCC, 0xF5, 0xD0, 0xCE, 0xC2, 0xEB, 0xD6, 0xD0, 0xCE, 0xC4, 0xC4,
                             0xDA, 0xC8, 0xDD, 0xB2, 0xE2, 0xCA, 0xD4, 0xD2, 0xBB, 0xCF, 0xC2};
const std::string kGB18030Text = "条形码中文内容测试一下";
const std::string kGB18030AsLatin1 = "\xC3\x8C\xC3\xB5\xC3\x90\xC3\x8E\xC3\x82\xC3\xAB\xC3\x96\xC3\x90\xC3\x8E\xC3\x84"
                                     "\xC3\x84\xC3\x9A\xC3\x88\xC3\x9D\xC2\xB2\xC3\xA2\xC3\x8A\xC3\x94\xC3\x92\xC2\xBB"
                                     "\xC3\x8F\xC3\x82";
}  // namespace

TEST(QRBitStreamParserTest, NumericSegments) {
  EXPECT_EQ(parse(Bits().numericSegment("12345")), "12345");
  EXPECT_EQ(parse(Bits().numericSegment("0071")), "0071");  // leading zeros of each group kept
  EXPECT_EQ(parse(Bits().numericSegment("")), "");
  EXPECT_EQ(parse(Bits().mode(1).put(3, 10).put(1000, 10)), "FORMAT ERROR");
  EXPECT_EQ(parse(Bits().mode(1).put(2, 10).put(100, 7)), "FORMAT ERROR");
  EXPECT_EQ(parse(Bits().mode(1).put(1, 10).put(10, 4)), "FORMAT ERROR");
  EXPECT_EQ(parse(Bits().mode(1).put(6, 10).put(123, 10)), "FORMAT ERROR");  // runs out
}

TEST(QRBitStreamParserTest, AlphanumericSegmentsAndFNC1) {
  auto pair = [](char a, char b) {
    const std::string table = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    return static_cast<uint32_t>(45 * table.find(a) + table.find(b));
  };
  EXPECT_EQ(parse(Bits().mode(2).put(5, 9).put(pair('A', 'C'), 11).put(pair('-', '4'), 11).put(2, 6)), "AC-42");
  // In FNC1 mode a lone percent sign is the group separator and two stand for one.
  EXPECT_EQ(parse(Bits().mode(5).mode(2).put(3, 9).put(pair('A', '%'), 11).put(11, 6)), "A\x1D" "B");
  EXPECT_EQ(parse(Bits().mode(9).mode(2).put(3, 9).put(pair('A', '%'), 11).put(11, 6)), "A\x1D" "B");
  EXPECT_EQ(parse(Bits().mode(5).mode(2).put(4, 9).put(pair('A', '%'), 11).put(pair('%', 'B'), 11)), "A%B");
  EXPECT_EQ(parse(Bits().mode(2).put(3, 9).put(pair('A', '%'), 11).put(11, 6)), "A%B");  // no FNC1
  // Past the table's 45 characters: U+FFFF.
  EXPECT_EQ(parse(Bits().mode(2).put(2, 9).put(45 * 45, 11)), "\xEF\xBF\xBF" "0");
  EXPECT_EQ(parse(Bits().mode(2).put(2, 9).put(1, 3)), "FORMAT ERROR");  // a pair needs 11 bits
  EXPECT_EQ(QRBitStreamParser::toAlphaNumericChar(44), ":");
  EXPECT_EQ(QRBitStreamParser::toAlphaNumericChar(36), " ");
}

TEST(QRBitStreamParserTest, KanjiAndHanziSegments) {
  // 点 is 0x935F in Shift_JIS: 0x935F - 0x8140 = 0x121F, 0x12 * 0xC0 + 0x1F.
  EXPECT_EQ(parse(Bits().mode(8).put(1, 8).put(0x12 * 0xC0 + 0x1F, 13)), "点");
  // 中 is 0xD6D0 in GB 2312: 0xD6D0 - 0xA6A1 = 0x302F, 0x30 * 0x60 + 0x2F; 啊 is 0xB0A1,
  // 0x0A * 0x60; the sign 、 is 0xA1A2, 1 (below 0x3BF, so 0xA1A1 is added).
  EXPECT_EQ(parse(Bits().mode(0xD).put(1, 4).put(3, 8).put(0x30 * 0x60 + 0x2F, 13).put(0x0A * 0x60, 13).put(1, 13)),
            "中啊、");
  // Another subset reads nothing further: the next bits are the next mode.
  EXPECT_EQ(parse(Bits().mode(0xD).put(2, 4).put(5, 8).numericSegment("7")), "7");
  EXPECT_EQ(parse(Bits().mode(8).put(2, 8).put(0, 13)), "FORMAT ERROR");
}

TEST(QRBitStreamParserTest, ByteSegmentsECIAndGuesses) {
  EXPECT_EQ(parse(Bits().byteSegment({'h', 0xC3, 0xA9})), "h\xC3\xA9");
  // With an ECI the ECI's encoding decides, and nothing is appended whatever the flag.
  for (bool flag : {false, true}) {
    EXPECT_EQ(parse(Bits().mode(7).put(29, 8).byteSegment(kGB18030Bytes), flag), kGB18030Text);
    EXPECT_EQ(parse(Bits().mode(7).put(0x80, 8).put(29, 8).byteSegment(kGB18030Bytes), flag), kGB18030Text);
  }
  // Without the flag the bytes take the heuristic fallback and no marker.
  EXPECT_EQ(parse(Bits().byteSegment(kGB18030Bytes)), kGB18030AsLatin1);
  // With it the detector's set decodes them, and its name follows the text.
  EXPECT_EQ(parse(Bits().byteSegment(kGB18030Bytes), true), kGB18030Text + kMarker + "GB2312");
  // Bytes the heuristics settle add no name.
  EXPECT_EQ(parse(Bits().byteSegment({'h', 0xC3, 0xA9}), true), "h\xC3\xA9");
  EXPECT_EQ(parse(Bits().byteSegment({})), "");
  EXPECT_EQ(parse(Bits().mode(4).put(5, 8).bytes({'a', 'b'})), "FORMAT ERROR");
}

TEST(QRBitStreamParserTest, TheMarkerAndOneNameFollowTheWholeText) {
  // A later numeric segment stays in the message, before the marker.
  EXPECT_EQ(parse(Bits().byteSegment(kGB18030Bytes).numericSegment("12345"), true),
            kGB18030Text + "12345" + kMarker + "GB2312");
  // Two recognised segments: one marker, one name.
  EXPECT_EQ(parse(Bits().byteSegment(kGB18030Bytes).byteSegment(kGB18030Bytes), true),
            kGB18030Text + kGB18030Text + kMarker + "GB2312");
  // A segment the heuristics settle after a recognised one.
  EXPECT_EQ(parse(Bits().byteSegment(kGB18030Bytes).byteSegment({'o', 0xC3, 0xA9}), true),
            kGB18030Text + "o\xC3\xA9" + kMarker + "GB2312");
}

TEST(QRBitStreamParserTest, BytesThatDoNotDecodeInTheGuessTakeTheFallback) {
  // 中文 in GB 18030 passes the UTF-8 heuristic but is no UTF-8: Latin 1 keeps the segment.
  EXPECT_EQ(parse(Bits().byteSegment({0xD6, 0xD0, 0xCE, 0xC4})), "\xC3\x96\xC3\x90\xC3\x8E\xC3\x84");
  // An ECI naming UTF-8 before bytes that are not.
  EXPECT_EQ(parse(Bits().mode(7).put(26, 8).byteSegment({'a', 0xFF})), "a\xC3\xBF");
}

TEST(QRBitStreamParserTest, ECIStructuredAppendAndModeErrors) {
  EXPECT_EQ(parse(Bits().mode(7).put(0xE0, 8).byteSegment({'a'})), "FORMAT ERROR");  // invalid designator
  EXPECT_EQ(parse(Bits().mode(7).put(14, 8).byteSegment({'a'})), "FORMAT ERROR");    // names no character set
  EXPECT_EQ(parse(Bits().mode(7).put(0xC0, 8).put(0, 8).put(26, 8).byteSegment({'a'})), "a");  // 21-bit form
  EXPECT_EQ(parse(Bits().mode(6)), "FORMAT ERROR");
  EXPECT_EQ(parse(Bits().mode(3).put(0x21, 8)), "FORMAT ERROR");

  NSError error;
  auto r = QRBitStreamParser::decode(Bits().mode(3).put(0x21, 8).put(0x5A, 8).byteSegment({'x'}).numericSegment("9").data(), 1,
                                     "Q", BarcodeDecodeHints(), &error, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "x9");
  EXPECT_EQ(r->structuredAppendSequenceNumber, 0x21);
  EXPECT_EQ(r->structuredAppendParity, 0x5A);
  EXPECT_EQ(r->ecLevel, "Q");
  EXPECT_EQ(r->byteSegments, (std::vector<Bytes>{{'x'}}));

  auto plain = QRBitStreamParser::decode(Bits().numericSegment("1").data(), 1, "L", BarcodeDecodeHints(), nullptr, false);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->byteSegments.empty());
  EXPECT_EQ(plain->structuredAppendSequenceNumber, -1);
  EXPECT_EQ(plain->structuredAppendParity, -1);
}

TEST(QRBitStreamParserTest, CountWidthsFollowTheVersion) {
  // Version 10: byte counts take 16 bits, numeric 12.
  Bits bits;
  bits.mode(4).put(2, 16).bytes({'o', 'k'}).mode(1).put(2, 12).put(42, 7);
  EXPECT_EQ(parse(bits, false, 10), "ok42");
  // Three bits left after the last segment end the symbol as a terminator would.
  EXPECT_EQ(parse(Bits().numericSegment("12").put(0b111, 3)), "12");
}
