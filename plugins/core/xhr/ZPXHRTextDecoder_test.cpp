/*
 * Checks that after each append the decoder's text equals what decoding the joined bytes at once
 * would give, or is absent while they end inside a character or hold an invalid sequence. A helper
 * feeds a list of pieces to one decoder and records one result per piece, so a split point is
 * simply the boundary between two strings. The last two tests use a decoder directly, to cover
 * starting over and the blocks that messages keep after the decoder has moved on.
 */
#include "plugins/core/xhr/ZPXHRTextDecoder.h"

#include <cstring>
#include <memory>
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
  // The literals are split before the b because a hex escape takes every hex digit that follows
  // it.
  EXPECT_EQ(decode(ZPXHRTextDecoder::UTF8, {"a\xE4", "\xB8", "\xAD" "b"}), (Texts{none, none, "a\xE4\xB8\xAD" "b"}));
}

TEST(ZPXHRTextDecoderTest, InvalidUTF8StaysInvalid) {
  // In order: a lead byte with a wrong second byte, an overlong slash, a surrogate, a code point
  // past U+10FFFF, a byte UTF-8 has no use for, and a lone continuation byte.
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

// Messages hold the block and the length it had: what they hold never changes, whether the
// text grows within its room, outgrows it (escapes, no room reserved) or starts over.
TEST(ZPXHRTextDecoderTest, SharedTextStaysAsItWasWhenShared) {
  ZPXHRTextDecoder decoder;
  decoder.reserve(8);
  struct Held {
    std::shared_ptr<const char[]> block;
    std::string text;
  };
  std::vector<Held> held;
  const auto share = [&] {
    const auto text = decoder.textAsJSONStringContent();
    held.push_back({decoder.sharedBlock(), std::string(text)});
    EXPECT_EQ(held.back().block.get(), text.data());
  };
  for (const char* piece : {"abc", "de\"", "\n\x01", "xyz", "\"\"\"\"\"\"\"\"\"\"", "tail"}) {
    decoder.append(reinterpret_cast<const uint8_t*>(piece), std::strlen(piece));
    share();
  }
  std::string escapedQuotes;
  for (int i = 0; i < 10; ++i) escapedQuotes += R"(\")";
  EXPECT_EQ(decoder.textAsJSONStringContent(), R"(abcde\"\n\u0001xyz)" + escapedQuotes + "tail");
  decoder.reset(ZPXHRTextDecoder::UTF8);
  decoder.append(reinterpret_cast<const uint8_t*>("new"), 3);
  // By now the decoder has let go of these blocks, so only the held pointers keep them alive.
  for (const auto& h : held) EXPECT_EQ(std::string(h.block.get(), h.text.size()), h.text);
  EXPECT_EQ(decoder.text(), "new");
}
}  // namespace
