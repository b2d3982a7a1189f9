#include "platform/core/base/JSONText.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
// What vn_JSONText writes between the quotes.
std::string contentOf(const std::string& text) {
  const std::string quoted = vn_JSONText(nlohmann::json(text));
  return quoted.substr(1, quoted.size() - 2);
}

// Texts with every kind of escape, at every place of an eight-byte word.
std::vector<std::string> escapeCases() {
  std::string everyASCII;
  for (int c = 0; c < 128; ++c) everyASCII.push_back(static_cast<char>(c));
  std::vector<std::string> cases = {"", "plain", "\"quoted\"", "back\\slash", "tab\tnew\nline\r", "\b\f\x01\x1f\x7f",
                                    "é ✓ 漢字 😀", everyASCII};
  // Escapes at every place of an eight-byte word, and after long clean runs.
  for (size_t at = 0; at < 17; ++at) {
    for (const char special : {'"', '\\', '\n', '\x00', '\x19'}) {
      std::string text(20, 'a');
      text[at] = special;
      cases.push_back(text);
    }
  }
  std::string longRun(1000, 'x');
  longRun.push_back('"');
  longRun.append(999, 'y');
  cases.push_back(longRun);
  return cases;
}
}  // namespace

TEST(JSONTextTest, StringContentIsEscapedAsTheJSONTextOfTheString) {
  for (const auto& text : escapeCases()) {
    std::string out = "prefix:";
    vn_appendJSONStringContent(out, text);
    EXPECT_EQ(out, "prefix:" + contentOf(text)) << nlohmann::json(text).dump();
  }
}

TEST(JSONTextTest, StringContentWrittenInPlaceHasTheLengthItSays) {
  for (const auto& text : escapeCases()) {
    const std::string expected = contentOf(text);
    EXPECT_EQ(vn_JSONStringContentLength(text), expected.size()) << nlohmann::json(text).dump();
    std::string room(text.size() * 6 + 1, '#');
    char* end = vn_writeJSONStringContent(room.data(), text);
    EXPECT_EQ(std::string(room.data(), end), expected) << nlohmann::json(text).dump();
    EXPECT_EQ(*end, '#');  // nothing written past the end it answers
  }
}
