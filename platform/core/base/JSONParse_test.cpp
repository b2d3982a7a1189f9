/*
 * Holds vn_parseJSON to the library's own parser, which serves as the reference for every text, so
 * no expected values are written down. Both results are flattened by typed and compared as
 * strings. The texts come from a fixed list of edge cases, from nesting around the depth limit and
 * from generated documents, whole and cut short.
 */
#include "platform/core/base/JSONParse.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
using json = nlohmann::json;

// The value with every number's type spelled out: equal values of other number types differ.
std::string typed(const json& j) {
  // The library's == treats 1 and 1.0 as equal, so the type's number goes in front to make such a
  // mismatch show.
  std::string out = std::to_string(static_cast<int>(j.type())) + ":";
  if (j.is_array()) {
    out += "[";
    for (const auto& item : j) out += typed(item) + ",";
    return out + "]";
  }
  if (j.is_object()) {
    out += "{";
    for (const auto& [key, item] : j.items()) out += json(key).dump() + "=" + typed(item) + ",";
    return out + "}";
  }
  return out + (j.is_discarded() ? "discarded" : j.dump());
}

void expectAsTheLibrary(const std::string& text) {
  EXPECT_EQ(typed(vn_parseJSON(text)), typed(json::parse(text, nullptr, false))) << text;
}

// A document of every kind of value, texts with and without escapes and bytes outside ASCII.
json randomValue(std::mt19937& random, int depth) {
  const auto pick = [&](int n) { return static_cast<int>(random() % n); };
  // Below depth 4 all eight draws are open, 6 giving an array and 7 an object; from depth 4 on
  // only the six scalar cases remain, which ends the recursion.
  switch (depth > 3 ? pick(6) : pick(8)) {
    case 0:
      return nullptr;
    case 1:
      return pick(2) == 0;
    case 2:
      // A 32-bit draw less 2^31 covers -2^31 to 2^31 - 1, so both signs occur.
      return static_cast<int64_t>(random()) - (int64_t{1} << 31);
    case 3:
      return std::uniform_real_distribution<double>(-1e6, 1e6)(random);
    case 4:
      // Shifts of 0 to 32 spread the draw over the whole unsigned 64-bit range without losing
      // bits.
      return static_cast<uint64_t>(random()) << pick(33);
    case 5: {
      static const std::vector<std::string> texts = {"", "k12", "a b", "quote\"d", "tab\t", "é漢", "\x7f", "back\\"};
      return texts[pick(static_cast<int>(texts.size()))];
    }
    case 6: {
      json items = json::array();
      for (int i = pick(4); i > 0; --i) items.push_back(randomValue(random, depth + 1));
      return items;
    }
    default: {
      json members = json::object();
      for (int i = pick(4); i > 0; --i) members["key" + std::to_string(pick(5))] = randomValue(random, depth + 1);
      return members;
    }
  }
}
}  // namespace

TEST(JSONParseTest, ReadsEveryTextAsTheLibraryDoes) {
  // The integers straddle the 64-bit limits: 18446744073709551615 still fits unsigned, and one
  // more must become a double as in the library. The explicit length 4 near the end keeps the NUL
  // byte, which a plain literal would drop.
  const std::vector<std::string> texts = {
      // Page call arguments.
      R"(["k1",[{"longitude":116.38,"latitude":39.9}]])", R"(["m1",["addOverlay",["k1"]]])", "null", "[]", "{}",
      " [ 1 , 2 ]\n", "\t{\r\"a\" : [ ] }",
      // Numbers and their types.
      "0", "-0", "-0.0", "7", "-7", "1.5", "1e3", "1E+3", "2e-3", "-1.25e-2", "18446744073709551615",
      "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "1e308", "1e309", "-1e400", "4.9e-324",
      "1e-400", "123456789012345678901234567890",
      // Texts left to the library.
      R"(["a\"b"])", R"(["\u00e9\ud83d\ude00"])", R"(["\ud800"])", "[\"\xc3\xa9\"]", "[\"\xff\"]", "[\"a\tb\"]",
      // A repeated key keeps its last value.
      R"({"a":1,"a":[2]})", R"({"a":{"b":1},"a":{"c":2}})",
      // Not JSON.
      "", " ", "[", "]", "[1,]", "[,1]", "{\"a\"}", "{\"a\":}", "{a:1}", "01", "-", "1.", ".5", "1e", "+1", "tru",
      "nulls", "[1] [2]", "\"open", "[\"a\" \"b\"]", std::string("[1]\0", 4), "NaN", "Infinity"};
  for (const auto& text : texts) expectAsTheLibrary(text);
}

TEST(JSONParseTest, DeepNestingIsReadWithoutBound) {
  // The plain reader handles up to 64 levels itself; 65 and 1000 fall through to the library.
  for (const int depth : {63, 64, 65, 1000}) {
    expectAsTheLibrary(std::string(depth, '[') + std::string(depth, ']'));
    expectAsTheLibrary(std::string(depth, '[') + std::string(depth - 1, ']'));
  }
}

TEST(JSONParseTest, RandomDocumentsReadAsTheLibraryReadsThem) {
  // A fixed seed repeats the same draws on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    // Every third document is indented by one space, which brings line breaks and blanks between
    // tokens.
    const std::string text = randomValue(random, 0).dump(i % 3 == 0 ? 1 : -1);
    expectAsTheLibrary(text);
    // Cut short, the text is no JSON, or other JSON, alike for both.
    expectAsTheLibrary(text.substr(0, random() % (text.size() + 1)));
  }
}
