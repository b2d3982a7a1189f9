/*
 * Exercises the engine against a bare frame with no core behind it. The tests cover the conversion
 * of script values to JSON, exceptions that leave the context usable, and the bridge's callback
 * table. Each test holds its frame in a local, since the engine keeps only weak pointers to it.
 */
#include "platform/core/engine/QLRWebEngine.h"

#include <gtest/gtest.h>

#include "platform/core/engine/QLRCoreAppFrame.h"

namespace {
// No core is running: the engine evaluates plain script on its own.
TEST(QLRWebEngineTest, AnswersValuesAsJSON) {
  auto frame = std::make_shared<QLRCoreAppFrame>("p1", std::weak_ptr<QLRCoreApp>());
  QLRWebEngine engine(frame);
  struct Case {
    const char* script;
    std::optional<nlohmann::json> value;
  } cases[] = {
      {"1 + 2", nlohmann::json(3)},
      {"1.5", nlohmann::json(1.5)},
      {"'a' + 'b'", nlohmann::json("ab")},
      {"[1, 'x', true]", nlohmann::json::array({1, "x", true})},
      {"({k: {n: null}})", nlohmann::json{{"k", {{"n", nullptr}}}}},
      {"null", nlohmann::json(nullptr)},
      {"undefined", std::nullopt},
      {"(function () {})", std::nullopt},
  };
  // A missing value must come without an exception, which separates undefined and functions from a
  // failed script.
  for (const auto& c : cases) {
    auto result = engine.evaluate(c.script);
    EXPECT_FALSE(result.exception) << c.script;
    EXPECT_EQ(result.value, c.value) << c.script;
  }
}

TEST(QLRWebEngineTest, ReportsThrownErrorsAndKeepsState) {
  auto frame = std::make_shared<QLRCoreAppFrame>("p1", std::weak_ptr<QLRCoreApp>());
  QLRWebEngine engine(frame);
  engine.evaluate("var counter = 41;");
  auto thrown = engine.evaluate("throw new TypeError('bad')");
  ASSERT_TRUE(thrown.exception);
  EXPECT_EQ(*thrown.exception, "TypeError: bad");
  // 42 shows that the global set before the throw survived it and that the context still runs.
  EXPECT_EQ(engine.evaluate("++counter").value, nlohmann::json(42));

  std::optional<NSError> error;
  // The handler runs inside the call, so `error` can be checked straight after it.
  engine.evaluateJavaScript("null.x", [&](std::optional<nlohmann::json>, std::optional<NSError> e) { error = e; });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, QLRWebEngine::kScriptExceptionCode);
}

TEST(QLRWebEngineTest, BridgeHandsAnswersToRegisteredCallbacks) {
  auto frame = std::make_shared<QLRCoreAppFrame>("p1", std::weak_ptr<QLRCoreApp>());
  QLRWebEngine engine(frame);
  engine.evaluate(
      "var got = [];"
      "__vexoBridge.on('a', function (r) { got.push(r.message); });"
      "var id = __vexoBridge.callbackId(function (r) { got.push('kept:' + r.message); });");
  engine.evaluate("__vexoBridge.callback('a', {status: 1, message: 'one', keepCallback: false});");
  // The first answer had keepCallback false, which removed 'a' from the table, so this one finds
  // no function and is ignored.
  engine.evaluate("__vexoBridge.callback('a', {status: 1, message: 'dropped', keepCallback: false});");
  engine.evaluate("__vexoBridge.callback(id, {status: 1, message: 'x', keepCallback: true});");
  engine.evaluate("__vexoBridge.callback(id, {status: 1, message: 'y', keepCallback: true});");
  // Four answers leave three entries: the second 'a' is absent, and the kept callback ran twice.
  EXPECT_EQ(engine.evaluate("got").value, nlohmann::json::array({"one", "kept:x", "kept:y"}));
  // Without a running core the native side refuses calls instead of crashing.
  EXPECT_TRUE(engine.evaluate("__vexoBridge.exec('Storage', 'clear', [])").exception);
}
}  // namespace
