/*
 * Drives the log plugin inside a started core that runs the sample app in a temporary folder, then
 * reads the log files back from disk. File writing is queued, so the tests call runUntilIdle()
 * before they look at any result. The loggers and the core are shared by the whole process, so the
 * fixture resets them around each test.
 */
#include "plugins/core/log/ZPLog.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/log/KDLog.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/log/QLRLOG.h"
#include "platform/foundation/SystemLog.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"

namespace {
class ZPLogTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    // Lines or file positions left by an earlier test would otherwise show up in this one.
    KDLog::TEST_reset();
    SystemLog::clear();
    // Set before the engine starts, so that the sample app is the one loaded and its files land in
    // the sandbox.
    QLRCore::TEST_setLaunchArguments(
        QLRCoreLaunchArguments{VEXO_SOURCE_DIR "/samples/VXSample", sandbox.path(), std::nullopt});
    ASSERT_TRUE(QLRCore::initEngineWihtOptions(nlohmann::json::object(), 0, {}));
    app = QLRCore::Instance()->appManager().getFirstApp();
    plugin = std::make_shared<ZPLog>();
    // The plugin takes its log folder from the app given here; without it the file logs would stay
    // unwritten.
    plugin->initWithWebView(app->openFrame("p1"), app);
  }
  void TearDown() override {
    // Queued writes must finish while the plugin, the core and the sandbox still exist.
    runUntilIdle();
    plugin.reset();
    QLRCore::destoryEngine();
    QLRCore::TEST_setLaunchArguments(std::nullopt);
    KDLog::TEST_reset();
    MainQueueFixture::TearDown();
  }
  std::string read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string logFolder() const { return app->appInfo().logPath; }
  std::string coreLog() const { return read(logFolder() + "/" + QLRLOG::fileNameWithDate()); }
  std::string console() const { return read(logFolder() + "/kd.log"); }
  void logLevel(nlohmann::json args) { plugin->logLevel(ZPMethod{std::move(args), "p1"}); }

  TempDir sandbox;
  std::shared_ptr<QLRCoreApp> app;
  std::shared_ptr<ZPLog> plugin;
};

TEST_F(ZPLogTest, LogLevelWritesTheLineToAllThreeLogs) {
  logLevel({"warn", "hello"});
  runUntilIdle();
  EXPECT_EQ(console(), "[warn] : hello\r\n");
  // "[warn]" is 6 bytes, " : " 3, "hello" 5 and "\r\n" 2, which makes 16.
  EXPECT_EQ(console().size(), 16u);
  EXPECT_EQ(coreLog(), "[warn] : hello\r\n");
  EXPECT_EQ(SystemLog::lines().back(), "[warn] : hello\r\n");
}

TEST_F(ZPLogTest, OnMessageWritesToTheDebugConsoleOnly) {
  plugin->onMessage({{"l", "warn"}, {"m", "hello"}});
  runUntilIdle();
  EXPECT_EQ(console(), "[warn] : hello\r\n");
  // onMessage does not call logger(), so the dated file is not even created.
  EXPECT_FALSE(std::filesystem::exists(logFolder() + "/" + QLRLOG::fileNameWithDate()));
  EXPECT_TRUE(SystemLog::lines().empty());
}

// The plugin passes both lines on unchanged, so it is KDLog that drops the first one.
TEST_F(ZPLogTest, InvalidInstanceLineReachesTheCoreAndSystemLogsOnly) {
  logLevel({"ERROR", "Error: [JS Framework] Using invalid instance id 7"});
  logLevel({"info", "kept"});
  runUntilIdle();
  const std::string dropped = "[ERROR] : Error: [JS Framework] Using invalid instance id 7\r\n";
  EXPECT_EQ(console(), "[info] : kept\r\n");
  EXPECT_EQ(coreLog(), dropped + "[info] : kept\r\n");
  EXPECT_EQ(SystemLog::lines().front(), dropped);
}

TEST_F(ZPLogTest, ArgumentsAreShownAsTheyCome) {
  struct Case {
    nlohmann::json args;
    std::string line;
  };
  // A list with only a level yields null for the missing message, which prints as "(null)".
  for (const auto& c : {Case{{"log"}, "[log] : (null)\r\n"},
                        Case{{"n", 12}, "[n] : 12\r\n"},
                        Case{{"b", true}, "[b] : 1\r\n"},
                        Case{{"o", {{"a", 1}}}, "[o] : {\"a\":1}\r\n"}}) {
    EXPECT_EQ(ZPLog::logLine(ZPPluginParamHelper::at(c.args, 0), ZPPluginParamHelper::at(c.args, 1)), c.line);
  }
}

TEST_F(ZPLogTest, NoArgumentListDoesNothing) {
  // A null JSON value is not an array, so logLevel returns before it reaches a sink.
  plugin->logLevel(ZPMethod{nlohmann::json(), "p1"});
  runUntilIdle();
  EXPECT_FALSE(std::filesystem::exists(logFolder() + "/kd.log"));
  EXPECT_TRUE(SystemLog::lines().empty());
}

TEST_F(ZPLogTest, ClearEmptiesTheCoreLog) {
  logLevel({"a", "1"});
  // The clear takes its turn between the two writes, so "a" is wiped and "b" survives.
  plugin->clear(ZPMethod{nlohmann::json::array(), "p1"});
  logLevel({"b", "2"});
  runUntilIdle();
  EXPECT_EQ(coreLog(), "[b] : 2\r\n");
  EXPECT_EQ(console(), "[a] : 1\r\n[b] : 2\r\n");  // the debug console keeps its lines
}

TEST_F(ZPLogTest, LoggerRemovesOldDatedFilesWhenMade) {
  // The logger does not exist yet, so the test makes the folder itself. Creating the logger is
  // enough to remove the old file; no line has to be written.
  std::filesystem::create_directories(logFolder());
  std::ofstream(logFolder() + "/20000101.log") << "old";
  ASSERT_TRUE(plugin->logger());
  runUntilIdle();
  EXPECT_FALSE(std::filesystem::exists(logFolder() + "/20000101.log"));
}
}  // namespace
