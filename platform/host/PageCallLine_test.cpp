#include "platform/host/PageCallLine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

// Plain lines read as the general parse reads them: the same texts, arguments and flag.
TEST(PageCallLineTest, PlainLinesReadAsTheGeneralParseReadsThem) {
  const char* const lines[] = {
      R"({"page": "p", "feature": "Storage", "action": "getItem", "args": ["k"], "sync": true})",
      R"({"action":"setItem","args":["k","v"],"feature":"Storage","page":"main","sync":false})",
      R"(  { "page" : "p" ,"feature":"F",	"action":"a" }  )",
      R"({"page": "p", "feature": "F", "action": "a", "args": []})",
      R"({"page": "p", "feature": "F", "action": "a", "args": [ "x" , "" ], "sync": false})",
      // Other arguments go through the general parser, on the array alone.
      R"({"page": "p", "feature": "F", "action": "a", "args": [1, -2.5, null, true, {"k": ["]", "}"]}, "\"q\""]})",
      R"({"page": "p", "feature": "F", "action": "a", "args": ["caf\u00e9", "é"]})",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    auto call = PageCallLine::read(line);
    ASSERT_TRUE(call.has_value());
    const auto parsed = json::parse(line);
    EXPECT_EQ(call->page, parsed["page"]);
    EXPECT_EQ(call->feature, parsed["feature"]);
    EXPECT_EQ(call->action, parsed["action"]);
    EXPECT_EQ(call->args, parsed.value("args", json()));
    EXPECT_EQ(call->sync, parsed.value("sync", false));
  }
}

// What the plain form does not cover, and every line the general way answers with an error,
// reads as nothing.
TEST(PageCallLineTest, OtherLinesAreLeftToTheGeneralWay) {
  const char* const lines[] = {
      "",
      "not json",
      "[1, 2]",
      "{}",
      R"({"page": "p", "feature": "F", "action": "a", "sync": true} x)",
      R"({"page": "p", "feature": "F", "action": "a",})",
      R"({"page": "p", "feature": "F", "action": "a")",
      R"({"page": "p", "feature": "F", "action": "a", "eval": "1"})",
      R"({"page": "p", "page": "q", "feature": "F", "action": "a"})",
      R"({"page": "p", "feature": "F", "action": "a", "sync": true, "sync": false})",
      R"({"page": "p\n", "feature": "F", "action": "a"})",
      R"({"page": "pé", "feature": "F", "action": "a"})",
      R"({"p\u0061ge": "p", "feature": "F", "action": "a"})",
      R"({"page": "", "feature": "F", "action": "a"})",
      R"({"page": 5, "feature": "F", "action": "a"})",
      R"({"page": "p", "action": "a"})",
      R"({"page": "p", "feature": "F"})",
      R"({"page": "p", "feature": "F", "action": []})",
      R"({"page": "p", "feature": "F", "action": "a", "args": "x"})",
      R"({"page": "p", "feature": "F", "action": "a", "args": {"k": 1}})",
      R"({"page": "p", "feature": "F", "action": "a", "args": [1,]})",
      R"({"page": "p", "feature": "F", "action": "a", "args": ["x"})",
      R"({"page": "p", "feature": "F", "action": "a", "sync": 1})",
      R"({"page": "p", "feature": "F", "action": "a", "sync": truex})",
  };
  for (const char* line : lines) EXPECT_FALSE(PageCallLine::read(line).has_value()) << line;
  // A texts' byte that is not valid UTF-8 is the general parser's to refuse.
  EXPECT_FALSE(PageCallLine::read("{\"page\": \"p\", \"feature\": \"F\", \"action\": \"a\", \"args\": [\"\xff\"]}"));
}
