/*
 * Runs plugins in a test engine and reads back what their pages received. Answers only queue up
 * until runUntilIdle delivers them, so tests send first, then drain the queue, then compare. Most
 * comparisons use answer lines made of page, callback id, status (1 for success, 2 for error),
 * message, and keep or done. The last test needs no engine and checks the text of synchronous
 * results.
 */
#include "platform/core/engine/ZPPlugin.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/runtime/ClassTable.h"

using nlohmann::json;

namespace {

// stream: [callbackId, n]: n kept answers, then a last one; half of them from the core's
// background queue after the action has returned.
class PTStreamPlugin : public ZPPlugin {
 public:
  void stream(const ZPMethod& command) {
    const std::string id = command.callbackId();
    // Argument 0 is the callback id, so the count is at index 1; 0 is the fallback when it cannot
    // be read as a number.
    const int64_t n = ZPPluginParamHelper::getIntValue(command.getArgumentAtIndex(1), 0);
    // The first half is sent inside the action: for n = 4 that is 0 and 1, leaving 2, 3 and "end"
    // to the background task. An odd n rounds down here, so 5 splits into 2 and 3.
    for (int64_t i = 0; i < n / 2; ++i) toSucessCallback(id, json(i), true);
    // The task holds the plugin weakly, so a queued task does not keep it alive, and copies the id
    // because the command is only borrowed for the call.
    QLRCore::runInBackgroud([weak = weakAs<PTStreamPlugin>(), id, n] {
      // Locked once for the whole loop, so the plugin cannot go away between two answers.
      auto self = weak.lock();
      if (!self) return;
      for (int64_t i = n / 2; i < n; ++i) self->toSucessCallback(id, json(i), true);
      // Sent without the keep flag, which marks it as the last answer for this callback.
      self->toSucessCallback(id, json("end"));
    });
  }
};

class ZPPluginTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    // Registered before the engine starts with a feature that refers to the class by name.
    ClassTable::shared().add<PTStreamPlugin>("PTStreamPlugin", "ZPPlugin").method("stream:", &PTStreamPlugin::stream);
    ASSERT_TRUE(startEngineWithFeatures({{"stream", "PTStreamPlugin"}}));
  }
  std::shared_ptr<ZPPlugin> pluginOn(const std::string& page) {
    return app()->pluginFor(app()->openFrame(page), "stream");
  }
};

using Lines = std::vector<std::string>;

TEST_F(ZPPluginTest, AnswersFromEightThreadsArriveWholeAndInEachThreadsOrder) {
  constexpr int kThreads = 8, kPerThread = 200;
  auto plugin = pluginOn("p1");
  const std::string padding(300, 'x');  // long enough that a torn answer would show
  // A starting gate: each thread counts itself in and spins until all eight are there, so that
  // their answers really overlap.
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, since the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();  // all start at once
      for (int i = 0; i < kPerThread; ++i) {
        auto result = QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, json{{"seq", i}, {"pad", padding}});
        plugin->toCallback("t" + std::to_string(t), result.toJSONString());
      }
    });
  }
  // All threads must be done before the queue is drained, or late answers would be missing from
  // the count of 8 * 200 = 1600.
  for (auto& th : threads) th.join();
  runUntilIdle();

  ASSERT_EQ(answers().size(), static_cast<size_t>(kThreads * kPerThread));
  // Holds the sequence number due next from each thread. Threads may interleave freely, but a
  // lost, repeated or reordered answer within one thread breaks the match.
  std::vector<int> next(kThreads, 0);
  for (const auto& a : answers()) {
    EXPECT_EQ(a.page, "p1");
    auto result = QLRPluginResult::fromJSONString(a.resultJSON);
    ASSERT_TRUE(result.has_value()) << a.resultJSON;
    // The id carries the thread number after its first letter: "t3" gives 3.
    const int t = std::stoi(a.callbackId.substr(1));
    ASSERT_TRUE(t >= 0 && t < kThreads) << a.callbackId;
    EXPECT_EQ(result->message(), (json{{"seq", next[t]}, {"pad", padding}})) << a.callbackId;
    EXPECT_EQ(result->status(), QLRPluginResultStatusOK);
    ++next[t];
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kPerThread) << t;
}

TEST_F(ZPPluginTest, KeptCallbacksStreamUntilTheLastAnswer) {
  auto answer = pageCallFrom("p1", "stream", "stream", json::array({"cb", 4}));
  EXPECT_EQ(answer.error, std::nullopt);
  // Even the half sent on the main thread during the action must not have arrived yet.
  EXPECT_EQ(answerLines(), Lines{}) << "answers reach the page on a later main-queue turn";
  runUntilIdle();
  // Both halves arrive as one unbroken sequence, although they were sent from different threads.
  EXPECT_EQ(answerLines(),
            (Lines{"p1 cb 1 0 keep", "p1 cb 1 1 keep", "p1 cb 1 2 keep", "p1 cb 1 3 keep", "p1 cb 1 \"end\" done"}));
}

TEST_F(ZPPluginTest, AnswersToAClosedFrameAreDropped) {
  auto closing = pluginOn("closing");
  // The control: its answer takes the same route at the same time, so a missing "late" can only be
  // due to the closed frame.
  auto staying = pluginOn("staying");
  // Sent from another thread while the frame is open, delivered after it closed.
  std::thread([&] {
    closing->toSucessCallback("late", json("x"));
    staying->toSucessCallback("kept", json("y"));
  }).join();
  // Closed before the queue is drained, so the answer sent while the frame was open finds it
  // closed on delivery.
  app()->closeFrame("closing");
  runUntilIdle();
  // The plugin object is still held here after its frame closed, and answering from it must be
  // harmless on either thread.
  closing->toSucessCallback("after-close", json("z"));  // on the main thread, after closing
  std::thread([&] { closing->toErrorCallback("after-close-thread", 3); }).join();
  runUntilIdle();
  EXPECT_EQ(answerLines(), Lines{"staying kept 1 \"y\" done"});
}

TEST_F(ZPPluginTest, AnswerShortcutsBuildResults) {
  auto plugin = pluginOn("p");
  plugin->toSucessCallback("a", json{{"k", 1}});
  plugin->toSucessCallback("b", int64_t{7});
  plugin->toErrorCallback("c", 12, "bad thing");
  plugin->toErrorCallback("d", 5);
  plugin->toErrorCallback("e", NSError::make("D", 9, "described"));
  // Made without a description, so the page gets the error's default text, built from domain and
  // code: "D error 10".
  plugin->toErrorCallback("f", NSError::make("D", 10));
  // An error carrying a result: the result's message, keys in order; other texts as they are.
  plugin->toErrorCallback("g", -7, "half done",
                          QLRPluginResult::resultWithStatus(1, nlohmann::ordered_json{{"z", 1}, {"a", 2}}).toJSONString(),
                          true);
  // Valid JSON but no plugin result, so it is carried as an array; the next text is not JSON at
  // all and is carried as a string.
  plugin->toErrorCallback("h", -8, "m", "[1]", false);
  plugin->toErrorCallback("i", -9, "m", "not json", false);
  runUntilIdle();
  EXPECT_EQ(answerLines(), (Lines{
                               R"(p a 1 {"k":1} done)",
                               R"(p b 1 7 done)",
                               R"(p c 2 {"code":12,"message":"bad thing"} done)",
                               R"~(p d 2 {"code":5,"message":"Unknown error (5)"} done)~",
                               R"(p e 2 {"code":9,"message":"described"} done)",
                               R"(p f 2 {"code":10,"message":"D error 10"} done)",
                               R"(p g 2 {"code":-7,"message":"half done","result":{"z":1,"a":2}} keep)",
                               R"(p h 2 {"code":-8,"message":"m","result":[1]} done)",
                               R"(p i 2 {"code":-9,"message":"m","result":"not json"} done)",
                           }));
}

TEST_F(ZPPluginTest, OutsideServiceErrorsNameTheServiceAndItsDocumentation) {
  auto plugin = pluginOn("p");
  plugin->toSucessCallback("a", 1.25);
  // Answered before the name and the help page are set. The text is built at the call, so it keeps
  // the "SDK" wording although delivery comes after both setters.
  plugin->toErrorCallback("b", ZPSDKError{1802}, "");
  plugin->setContent("Maps");
  plugin->setSdkErrorURL("https://docs.invalid/errors/");
  // A text from the kit goes out as it is, with neither the name nor the help page added.
  plugin->toErrorCallback("c", ZPSDKError{1802}, "timed out");
  plugin->toErrorCallback("d", ZPSDKError{7}, "");
  runUntilIdle();
  EXPECT_EQ(answerLines(), (Lines{
                               R"(p a 1 1.25 done)",
                               R"~(p b 2 {"code":1802,"message":"SDK error 1802"} done)~",
                               R"~(p c 2 {"code":1802,"message":"timed out"} done)~",
                               R"~(p d 2 {"code":7,"message":"Maps error 7 (see https://docs.invalid/errors/)"} done)~",
                           }));
  EXPECT_EQ(plugin->JSFrameContextID(), "p");
}

// One object for every page when the plugin says so, its frame the latest caller's.
class PTAppWidePlugin : public ZPPlugin {
 public:
  bool servesEveryPage() const override { return true; }
};

TEST_F(ZPPluginTest, APluginServingEveryPageIsOneObjectFollowingTheCallingFrame) {
  ClassTable::shared().add<PTAppWidePlugin>("PTAppWidePlugin", "ZPPlugin");
  // Starts the engine again, since the fixture's SetUp only gave it the "stream" feature.
  ASSERT_TRUE(startEngineWithFeatures({{"wide", "PTAppWidePlugin"}}));
  auto first = app()->pluginFor(app()->openFrame("p1"), "wide");
  auto second = app()->pluginFor(app()->openFrame("p2"), "wide");
  EXPECT_EQ(first, second);
  // Asking for the plugin from p2 moved the shared object's frame there, so answers it makes now
  // go to p2.
  EXPECT_EQ(second->JSFrameContextID(), "p2");
  app()->closeFrame("p2");
  // Closing the page it last served does not end the object: the same one is handed out again and
  // moves back to p1.
  EXPECT_EQ(app()->pluginFor(app()->openFrame("p1"), "wide"), first);
  EXPECT_EQ(first->JSFrameContextID(), "p1");
}

TEST(ZPPluginResultTest, SyncResultsAreScriptText) {
  struct Case {
    std::string label, text, expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Strings come out quoted and escaped, with a broken UTF-8 byte replaced by U+FFFD. The largest
  // int64_t must keep every digit, which a pass through double would lose. NaN, the infinities and
  // undefined are valid script but not JSON.
  const Case cases[] = {
      {"plain string", ZPPlugin::resultWithString("abc"), R"("abc")"},
      {"escapes", ZPPlugin::resultWithString("a\"b\\c\nd\te\x01"), R"("a\"b\\c\nd\te\u0001")"},
      {"unicode kept", ZPPlugin::resultWithString("é✓"), "\"é✓\""},
      {"invalid UTF-8 replaced", ZPPlugin::resultWithString("a\xff"), "\"a\xEF\xBF\xBD\""},
      {"empty string", ZPPlugin::resultWithString(""), R"("")"},
      {"true", ZPPlugin::resultWithBool(true), "true"},
      {"false", ZPPlugin::resultWithBool(false), "false"},
      {"int", ZPPlugin::resultWithInt(-42), "-42"},
      {"int64", ZPPlugin::resultWithInt(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
      {"double", ZPPlugin::resultWithDouble(1.5), "1.5"},
      {"NaN", ZPPlugin::resultWithDouble(nan), "NaN"},
      {"Infinity", ZPPlugin::resultWithDouble(inf), "Infinity"},
      {"-Infinity", ZPPlugin::resultWithDouble(-inf), "-Infinity"},
      {"JSON", ZPPlugin::resultWithJSON(json{{"a", {1, "x", nullptr}}}), R"({"a":[1,"x",null]})"},
      {"array", ZPPlugin::resultWithArray(json::array({true, 2})), "[true,2]"},
      {"null", ZPPlugin::resultWithNull(), "null"},
      {"undefined", ZPPlugin::resultWithUndefined(), "undefined"},
  };
  // All cases are compared even after a mismatch, and the label tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.label;
}

}  // namespace
