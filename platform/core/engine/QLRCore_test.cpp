/*
 * Tests the engine from page call to answer line, using two plugins registered under test names.
 * The fixture starts an engine whose feature table leads to those plugins; pageCallFrom returns
 * the immediate result, while asynchronous answers show up in answerLines once runUntilIdle has
 * let queued work finish. Further tests cover launch arguments, the lifetime of plugin objects per
 * page and the thread helpers.
 */
#include "platform/core/engine/QLRCore.h"

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/base/ZeliGlobals.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/core/engine/ZPPlugin.h"
#include "platform/foundation/RunLoop.h"
#include "platform/runtime/ClassTable.h"

using nlohmann::json;

namespace {

class PTCorePlugin : public ZPPlugin {
 public:
  // Counts the calls, so a test can see that a plugin created after the engine started still gets
  // exactly one.
  void onAppStarted(const json&) override { ++started; }
  // async echo: answers its second argument.
  void echo(const ZPMethod& command) { toSucessCallback(command.callbackId(), command.getArgumentAtIndex(1)); }
  // The counter lives in the object, so the number shows whether two calls reached the same
  // instance: "v2" means reuse, a second "v1" a new object.
  ZPSyncResult version(const ZPMethod& command) {
    return resultWithString("v" + std::to_string(++calls) + " " + command.htmlID);
  }
  void fail(const ZPMethod&) { throw std::runtime_error("broken"); }
  ZPSyncResult failSync(const ZPMethod&) { throw std::runtime_error("broken"); }
  // Registered like the others, but its int result fits neither the void nor the ZPSyncResult
  // form, so dispatch must refuse it.
  int notAnAction(const ZPMethod&) { return 1; }

  int started = 0;
  int calls = 0;
};

// Dispatches by itself: every action reaches its entry points, and "explode" throws there.
class PTEntryPointPlugin : public ZPPlugin {
 public:
  bool execMethod(const ZPMethod& command) {
    // At this entry point argument 1 is the action's name and argument 2 the page's own argument
    // array, whose first element is the callback id.
    if (command.getArgumentAtIndex(1) == "explode") throw std::runtime_error("broken");
    toSucessCallback(ZPPluginParamHelper::callbackIdValue(ZPPluginParamHelper::at(command.getArgumentAtIndex(2), 0)),
                     command.getArgumentAtIndex(1));
    return true;
  }
  ZPSyncResult syncExecMethod(const ZPMethod&) { throw std::runtime_error("broken"); }
};

class QLRCoreTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    // The selector strings are what page calls resolve to: action "echo" is looked up as "echo:".
    ClassTable::shared()
        .add<PTCorePlugin>("PTCorePlugin", "ZPPlugin")
        .method("echo:", &PTCorePlugin::echo)
        .method("version:", &PTCorePlugin::version)
        .method("fail:", &PTCorePlugin::fail)
        .method("failSync:", &PTCorePlugin::failSync)
        .method("notAnAction:", &PTCorePlugin::notAnAction);
    ClassTable::shared()
        .add<PTEntryPointPlugin>("PTEntryPointPlugin", "ZPPlugin")
        .method("execMethod:", &PTEntryPointPlugin::execMethod)
        .method("syncExecMethod:", &PTEntryPointPlugin::syncExecMethod);
    // "ghost" names a class that is deliberately not registered, for the case of a known feature
    // without an implementation.
    ASSERT_TRUE(startEngineWithFeatures({{"core", "PTCorePlugin"}, {"ghost", "PTNoSuchClass"}, {"entry", "PTEntryPointPlugin"}}));
  }
  // Opens the page if needed and returns the plugin object that the page's calls use; null if the
  // feature is served by another class.
  std::shared_ptr<PTCorePlugin> pluginOn(const std::string& page) {
    return std::dynamic_pointer_cast<PTCorePlugin>(app()->pluginFor(app()->openFrame(page), "core"));
  }
};

using Lines = std::vector<std::string>;

TEST_F(QLRCoreTest, ReadsBundleAndSandboxFromTheProcessArguments) {
  // The fixture already started an engine with set launch arguments; both must go so that the next
  // start reads zeliArgc and zeliArgv.
  QLRCore::destoryEngine();
  QLRCore::TEST_setLaunchArguments(std::nullopt);
  std::vector<std::string> args = {"vexo-core-test", "--bundle", bundlePath(), "--sandbox", sandbox.path()};
  std::vector<char*> argv;
  // The pointers refer to the strings inside args, so args must stay unchanged while argv is in
  // use.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  zeliArgc = static_cast<int>(args.size());
  zeliArgv = argv.data();
  const bool made = QLRCore::initEngineWihtOptions(json::object(), 0, {});
  zeliArgc = 0;  // the engine keeps its own copy of what it read
  zeliArgv = nullptr;
  ASSERT_TRUE(made);
  const auto& info = app()->appInfo();
  EXPECT_EQ(info.appID, "T");
  EXPECT_EQ(info.wwwPath, bundlePath() + "/www");
  EXPECT_EQ(info.documentPath, sandbox.path() + "/Library/apps/T/doc");
}

TEST(QLRCoreLaunchArgumentsTest, ParsesFlagsAfterTheProgramName) {
  struct Case {
    std::vector<std::string> argv;
    std::string bundle, sandbox;
    std::optional<std::string> calls;
  };
  // Parsing nothing yields the default bundle path, which the cases below expect wherever no
  // usable --bundle is given.
  const std::string sample = QLRCoreLaunchArguments::fromArgv(0, nullptr).bundlePath;
  // With no arguments at all callsPath is unset, but a program name alone makes it "-". In the
  // last case "--bundle" stands in the program name's place and "/b" is no flag, so the defaults
  // remain.
  const Case cases[] = {
      {{}, sample, "", std::nullopt},
      {{"app"}, sample, "", "-"},
      {{"app", "--bundle", "/b", "--sandbox", "/s", "--calls", "c.jsonl"}, "/b", "/s", "c.jsonl"},
      {{"app", "--sandbox", "/s", "--bundle"}, sample, "/s", "-"},  // a flag without its value
      {{"--bundle", "/b"}, sample, "", "-"},                         // argv[0] is never a flag
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.argv;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto parsed = QLRCoreLaunchArguments::fromArgv(static_cast<int>(args.size()), args.empty() ? nullptr : argv.data());
    const std::string label = ::testing::PrintToString(c.argv);
    EXPECT_EQ(parsed.bundlePath, c.bundle) << label;
    EXPECT_EQ(parsed.sandboxPath, c.sandbox) << label;
    EXPECT_EQ(parsed.callsPath, c.calls) << label;
  }
}

TEST_F(QLRCoreTest, PageCallsReachActionsByFeatureAndSelector) {
  // "cb1" is argument 0 and the object argument 1, which echo sends back. The call itself returns
  // neither text nor error, as the answer comes later through the callback.
  auto answer = pageCallFrom("p1", "core", "echo", json::array({"cb1", {{"x", 1}}}));
  EXPECT_EQ(answer.error, std::nullopt);
  EXPECT_EQ(answer.syncText, std::nullopt);
  runUntilIdle();
  // An answer line holds the page, the callback id, the status (1 for success, 2 for an error),
  // the JSON payload and "done".
  EXPECT_EQ(answerLines(), Lines{R"(p1 cb1 1 {"x":1} done)"});

  answer = pageCallFrom("p1", "core", "version", json::array(), true);
  EXPECT_EQ(answer.syncText, R"("v1 p1")");
  answer = pageCallFrom("p1", "core", "version", json::array(), true);
  EXPECT_EQ(answer.syncText, R"("v2 p1")") << "the same object for the same page";
  answer = pageCallFrom("p2", "core", "version", json::array(), true);
  EXPECT_EQ(answer.syncText, R"("v1 p2")") << "another object for another page";
  EXPECT_EQ(pluginOn("p2")->started, 1) << "a plugin made after the start hears onAppStarted once";
}

TEST_F(QLRCoreTest, CallsThatCannotBeDispatchedAnswerAnError) {
  struct Case {
    const char* feature;
    const char* action;
    const char* error;
  };
  // The first failing lookup decides the message. "ghost" is a known feature, so its missing class
  // is reported as an unknown action rather than an unknown feature.
  const Case cases[] = {
      {"nope", "echo", "unknown feature: nope"},
      {"core", "nope", "unknown action: core.nope"},
      {"core", "notAnAction", "not an action: core.notAnAction"},
      {"ghost", "echo", "unknown action: ghost.echo"},
  };
  for (const auto& c : cases) {
    auto answer = pageCallFrom("p", c.feature, c.action, json::array({"cb"}));
    EXPECT_EQ(answer.error, c.error) << c.feature << "." << c.action;
  }
  runUntilIdle();
  // Dispatch errors come back in the return value only; the callback "cb" gets no line as well.
  EXPECT_EQ(answerLines(), Lines{});
}

TEST_F(QLRCoreTest, AnActionThatThrowsIsAnsweredNotPropagated) {
  PageCallAnswer answer;
  EXPECT_NO_THROW(answer = pageCallFrom("p", "core", "fail", json::array({"cb"})));
  // Dispatch succeeded, so no error is returned here; the exception reaches the page as a status 2
  // answer to its callback.
  EXPECT_EQ(answer.error, std::nullopt);
  runUntilIdle();
  EXPECT_EQ(answerLines(), Lines{R"(p cb 2 {"code":-100,"message":"unexpected error"} done)"});

  EXPECT_NO_THROW(answer = pageCallFrom("p", "core", "failSync", json::array(), true));
  EXPECT_EQ(answer.error, std::nullopt);
  EXPECT_EQ(answer.syncText, std::nullopt);
  runUntilIdle();
  // Still the one line from the asynchronous failure above, since a synchronous call passes no
  // callback id to answer.
  EXPECT_EQ(answerLines().size(), 1u) << "a synchronous call gets nothing";
}

TEST_F(QLRCoreTest, AnEntryPointThatThrowsIsAnsweredOnceWithThePagesCallbackId) {
  PageCallAnswer answer;
  EXPECT_NO_THROW(answer = pageCallFrom("p", "entry", "explode", json::array({"cb"})));
  EXPECT_EQ(answer.error, std::nullopt);
  pageCallFrom("p", "entry", "greet", json::array({"cb2"}));
  runUntilIdle();
  // The plugin threw before reading the callback id, yet the error is answered under "cb", the id
  // in the page's arguments. The second call shows that the plugin still works after the throw.
  EXPECT_EQ(answerLines(), (Lines{R"(p cb 2 {"code":-100,"message":"unexpected error"} done)",
                                  R"(p cb2 1 "greet" done)"}));

  EXPECT_NO_THROW(answer = pageCallFrom("p", "entry", "anything", json::array(), true));
  EXPECT_EQ(answer.syncText, std::nullopt);
  runUntilIdle();
  EXPECT_EQ(answerLines().size(), 2u) << "a synchronous call gets nothing";
}

TEST_F(QLRCoreTest, ClosingAPageDropsItsObjectsAndTheirLateAnswers) {
  auto first = pluginOn("p");
  pageCallFrom("p", "core", "version", json::array(), true);
  EXPECT_EQ(first->calls, 1);
  app()->closeFrame("p");
  // The test's own shared_ptr keeps the plugin alive past the close, so this answer is really sent
  // and must be dropped because its page is gone.
  first->toSucessCallback("late", json(1));
  runUntilIdle();
  EXPECT_EQ(answerLines(), Lines{});
  auto answer = pageCallFrom("p", "core", "version", json::array(), true);
  EXPECT_EQ(answer.syncText, R"("v1 p")") << "reopened, the page gets a new object";
  EXPECT_EQ(first->calls, 1);
}

TEST_F(QLRCoreTest, ThreadHelpersRunWhereTheySay) {
  std::vector<int> order;
  std::atomic<bool> backgroundOffMain{false}, concurrentDone{false};
  bool mainOnMain = false, syncOnMain = false;
  // Fifty tasks append to a plain vector without a lock, which works only because this queue runs
  // them one at a time and in order.
  for (int i = 0; i < 50; ++i) QLRCore::runInBackgroud([&order, i] { order.push_back(i); });
  QLRCore::runInBackgroud([&] { backgroundOffMain = !RunLoop::main().isMainThread(); });
  QLRCore::runInBackgroudConcurrent([&] {
    // Blocks a background thread until the main thread has run the block, so the main run loop has
    // to be turning; runUntilIdle below does that.
    QLRCore::syncRunInMainThread([&] { syncOnMain = RunLoop::main().isMainThread(); });
    concurrentDone = true;
  });
  QLRCore::runInMainThread([&] { mainOnMain = RunLoop::main().isMainThread(); });
  runUntilIdle();
  // Stops the test on a wrong size, as the loop below indexes up to 49.
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(backgroundOffMain.load());
  EXPECT_TRUE(concurrentDone.load());
  EXPECT_TRUE(syncOnMain);
  EXPECT_TRUE(mainOnMain);
}

}  // namespace
