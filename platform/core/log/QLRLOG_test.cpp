/*
 * Runs the logger on a temporary folder and reads the files back once its queue is idle. Writing,
 * clearing and removal are queued, so a check made before runUntilIdle could see the folder too
 * early. The file name comes from the clock, so tests ask for it instead of fixing a date.
 */
#include "platform/core/log/QLRLOG.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"

namespace {
class QLRLOGTest : public MainQueueFixture {
 protected:
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::shared_ptr<QLRLOG> makeLogger() {
    auto log = std::make_shared<QLRLOG>();
    log->setLogPath(dir.path());
    log->setLogFile(dir.path() + "/" + QLRLOG::fileNameWithDate());
    log->setLogType(QLRLOG::kLogTypeFile);
    return log;
  }
  TempDir dir;
};

TEST_F(QLRLOGTest, AppendsInOrderAndClears) {
  auto log = makeLogger();
  EXPECT_TRUE(std::regex_match(QLRLOG::fileNameWithDate(), std::regex("20[0-9]{6}\\.log")));
  log->write("a\r\n");
  log->write("b\r\n");
  runUntilIdle();
  EXPECT_EQ(read(log->logFile()), "a\r\nb\r\n");
  // Clearing is queued between the writes, so only the text written after it remains.
  log->clear();
  log->write("c\r\n");
  runUntilIdle();
  EXPECT_EQ(read(log->logFile()), "c\r\n");
}

// With this type the write returns before it queues a job, so the file is not even created.
TEST_F(QLRLOGTest, WritesNothingUnlessItsTypeIsFile) {
  auto log = makeLogger();
  log->setLogType(QLRLOG::kLogTypeNone);
  log->write("a");
  runUntilIdle();
  EXPECT_FALSE(std::filesystem::exists(log->logFile()));
}

TEST_F(QLRLOGTest, ClearOutDatelogRemovesOnlyOldDatedFiles) {
  // The far dates lie on either side of any cutoff in this century, and the last two names lack
  // the eight digits that removal requires.
  for (const char* name : {"20000101.log", "29991231.log", "notes.log", "kd.log"}) std::ofstream(dir.file(name)) << "x";
  auto log = makeLogger();
  log->clearOutDatelog();
  runUntilIdle();
  EXPECT_FALSE(std::filesystem::exists(dir.file("20000101.log")));
  for (const char* name : {"29991231.log", "notes.log", "kd.log"}) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
}
}  // namespace
