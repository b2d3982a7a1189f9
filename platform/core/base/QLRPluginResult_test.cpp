/*
 * Checks the exact JSON text of an answer from each kind of message, then parses that text and
 * writes it again, expecting no change. A second test feeds the reader texts that are not answers
 * and expects an empty result.
 */
#include "platform/core/base/QLRPluginResult.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Takes a copy and hands it back flagged, because the setter returns nothing and could not be used
// inside the table's initializer.
QLRPluginResult kept(QLRPluginResult result) {
  result.setKeepCallback(true);
  return result;
}

TEST(QLRPluginResultTest, ToJSONStringForms) {
  struct Case {
    const char* label;
    QLRPluginResult result;
    const char* text;
  };
  // The argument types pick the overload: the cast makes the null a text pointer, and int64_t{-3}
  // matches the integer form exactly. The two dictionaries hold the same keys, b before a; the
  // plain one comes out sorted, the ordered one as given.
  const Case cases[] = {
      {"status only", QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK),
       R"({"status":1,"message":null,"keepCallback":false})"},
      {"text", QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, "hi \"you\""),
       R"({"status":1,"message":"hi \"you\"","keepCallback":false})"},
      {"std::string", QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, std::string("é")),
       R"({"status":1,"message":"é","keepCallback":false})"},
      {"null text", QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, static_cast<const char*>(nullptr)),
       R"({"status":1,"message":"","keepCallback":false})"},
      {"int", QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, int64_t{-3}),
       R"({"status":1,"message":-3,"keepCallback":false})"},
      {"dictionary", QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, json{{"b", 1}, {"a", true}}),
       R"({"status":1,"message":{"a":true,"b":1},"keepCallback":false})"},
      {"ordered dictionary",
       QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, nlohmann::ordered_json{{"b", 1}, {"a", true}}),
       R"({"status":1,"message":{"b":1,"a":true},"keepCallback":false})"},
      {"array", QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, json::array({1, "x"})),
       R"({"status":1,"message":[1,"x"],"keepCallback":false})"},
      {"error object", QLRPluginResult::resultWithStatus(QLRPluginResultStatusError, int64_t{8}, "no file"),
       R"({"status":2,"message":{"code":8,"message":"no file"},"keepCallback":false})"},
      {"kept", kept(QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, json(2.5))),
       R"({"status":1,"message":2.5,"keepCallback":true})"},
      {"invalid UTF-8", QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, "a\xff"),
       "{\"status\":1,\"message\":\"a\xEF\xBF\xBD\",\"keepCallback\":false}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.toJSONString(), c.text) << c.label;
    auto back = QLRPluginResult::fromJSONString(c.result.toJSONString());
    // Stops the test here on an empty result, since the next line dereferences it.
    ASSERT_TRUE(back.has_value()) << c.label;
    // Comparing text also covers key order and the keep flag. The invalid UTF-8 case is stable
    // too, as its first writing already put the replacement character in.
    EXPECT_EQ(back->toJSONString(), c.text) << c.label << ": reads back";
  }
}

TEST(QLRPluginResultTest, FromJSONStringRefusesOtherTexts) {
  // Covers both refusals: "[1]" parses but is no object, the message-only object lacks a status,
  // and "{bad" does not parse.
  for (const char* text : {"", "null", "[1]", "\"status\"", R"({"message": 1})", "{bad"})
    EXPECT_FALSE(QLRPluginResult::fromJSONString(text).has_value()) << text;
}

}  // namespace
