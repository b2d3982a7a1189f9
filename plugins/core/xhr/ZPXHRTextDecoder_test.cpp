#include "plugins/core/xhr/ZPXHRTextDecoder.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
// Feeds the pieces and answers what a whole-buffer decode gives after each.
std::vector<std::optional<std::string>> decode(ZPXHRTextDecoder::Encoding encoding, const std::vector<std::string>& pieces) {
  ZPXHRTextDecoder decoder(encoding);
  std::vector<std::optional<std::string>> out;
  for (const auto& p : pieces) {
    decoder.append(reinterpret_cast<const uint8_t*>(p.data()), p.size());
    out.push_back(decoder.decodes() ? std::optional<std::string>(decoder.text()) : std::nullopt);
  }
  return out;
}

using Texts = std::vector<std::optional<std::string>>;
const auto none = std::nullopt;

TEST(ZPXHRTextDecoderTest, UTF8PiecesSplitInsideACharacter) {
  EXPECT_EQ(decode(ZPXHRTextDecoder::UTF8, {"a\xE4", "\xB8", "\xAD" "b"}), (Texts{none, none, "a\xE4\xB8\xAD" "b"}));
}

TEST(ZPXHRTextDecoderTest, InvalidUTF8StaysInvalid) {
  for (const char* bad : {"\xC3\x28", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "\x80"}) {
    EXPECT_EQ(decode(ZPXHRTextDecoder::UTF8, {"ok", bad, "more"}), (Texts{"ok", none, none})) << bad;
  }
}

TEST(ZPXHRTextDecoderTest, GB18030PiecesSplitInsideACharacter) {
  // "中" D6 D0, and U+00A5 as the 4-byte sequence 81 30 84 36.
  EXPECT_EQ(decode(ZPXHRTextDecoder::GB18030, {"x\xD6", "\xD0\x81\x30", "\x84\x36"}),
            (Texts{none, none, "x\xE4\xB8\xAD\xC2\xA5"}));
}

TEST(ZPXHRTextDecoderTest, InvalidGB18030StaysInvalid) {
  EXPECT_EQ(decode(ZPXHRTextDecoder::GB18030, {"\xD6\xD0", "\xFF", "a"}), (Texts{"\xE4\xB8\xAD", none, none}));
}

TEST(ZPXHRTextDecoderTest, ResetStartsOver) {
  ZPXHRTextDecoder decoder;
  decoder.append(reinterpret_cast<const uint8_t*>("\xFF"), 1);
  EXPECT_FALSE(decoder.decodes());
  decoder.reset(ZPXHRTextDecoder::GB18030);
  decoder.append(reinterpret_cast<const uint8_t*>("\xD6\xD0"), 2);
  EXPECT_TRUE(decoder.decodes());
  EXPECT_EQ(decoder.text(), "\xE4\xB8\xAD");
  EXPECT_EQ(decoder.encoding(), ZPXHRTextDecoder::GB18030);
}
}  // namespace
