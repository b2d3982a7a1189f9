/*
 * Drives the writer through its public calls, lets the queued jobs finish with runUntilIdle, then
 * compares the bytes of the files and the stored key. Each test gets a new writer on a temporary
 * folder, because the process-wide instance would otherwise keep its first folder, count and
 * index. Expected sizes are built from lines of known length, so the switch at 10240 bytes can be
 * hit exactly.
 */
#include "platform/core/log/KDLog.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIApplication.h"

namespace {
const std::string kMark("\xFF\xFF\xFF\xFF", 4);

// `bytes` includes the closing "\r\n", so it must be at least 2; a smaller value would wrap around
// in the unsigned subtraction.
std::string line(size_t bytes, char fill = 'x') { return std::string(bytes - 2, fill) + "\r\n"; }

class KDLogTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    NSSandbox::setHome(sandbox.path());
    // The old instance must go first, or the next call would return it and ignore the new folder.
    KDLog::TEST_reset();
    log = KDLog::sharedInstanceWithPath(folder());
  }
  void TearDown() override {
    // Queued jobs finish while the folder still exists, before the instance is dropped.
    runUntilIdle();
    KDLog::TEST_reset();
    MainQueueFixture::TearDown();
  }
  std::string folder() const { return sandbox.file("log"); }
  // A missing file reads as an empty string, just like an empty one.
  std::string read(const std::string& name) const {
    std::ifstream in(folder() + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(folder() + "/" + name); }
  std::string key() const {
    return NSUserDefaults::standardUserDefaults().stringForKey(kKDLogCurrentFileNameKey).value_or("(none)");
  }
  void write(const std::string& text, int times = 1) {
    for (int i = 0; i < times; ++i) log->logToKDDebugConsole(text);
  }
  // Posting the notification, instead of calling the handler, also covers the observer registered
  // when the instance was made.
  void resignActive() {
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillResignActiveNotification);
  }

  // Members are destroyed in reverse order, so the writer reference goes before the folder it
  // writes in.
  TempDir sandbox;
  std::shared_ptr<KDLog> log;
};

// Ten lines of 1024 bytes make exactly 10240, yet the link is written only when the eleventh line
// finds the file full.
TEST_F(KDLogTest, TenFullLinesStayInTheFirstFileAndTheEleventhMovesOn) {
  write(line(1024, 'a'), 10);
  runUntilIdle();
  EXPECT_EQ(read("kd.log").size(), 10240u);
  EXPECT_EQ(read("kd.log").find('\xFF'), std::string::npos);
  EXPECT_EQ(key(), "kd.log");

  write(line(1024, 'b'));
  runUntilIdle();
  std::string first;
  for (int i = 0; i < 10; ++i) first += line(1024, 'a');
  EXPECT_EQ(read("kd.log"), first + kMark + "kd0.log" + kMark);
  EXPECT_EQ(read("kd0.log"), line(1024, 'b'));
  EXPECT_EQ(key(), "kd0.log");
}

TEST_F(KDLogTest, SwitchHappensOnlyOnceTheCountReaches10240) {
  struct Case {
    size_t before;  // bytes already written to kd.log
    bool movesOn;
  };
  // A single line of 10300 bytes is written whole, past the limit, and only the line after it
  // moves on. Each case needs its own writer so that its count starts at zero.
  for (const auto& c : {Case{10239, false}, Case{10240, true}, Case{10300, true}}) {
    TempDir fresh;
    NSSandbox::setHome(fresh.path());
    KDLog::TEST_reset();
    log = KDLog::sharedInstanceWithPath(fresh.file("log"));
    log->logToKDDebugConsole(line(c.before));
    log->logToKDDebugConsole("next\r\n");
    runUntilIdle();
    EXPECT_EQ(std::filesystem::exists(fresh.file("log/kd0.log")), c.movesOn) << c.before;
    runUntilIdle();
  }
}

TEST_F(KDLogTest, ResignActiveLinksBackAndTheNextLineStartsAfresh) {
  write(line(1024, 'a'), 11);
  write(line(100, 'b'));
  resignActive();  // queued behind the lines above, so it cannot cut in between them
  write("after\r\n");
  runUntilIdle();
  EXPECT_EQ(read("kd0.log"), line(1024, 'a') + line(100, 'b') + kMark + "kd.log" + kMark);
  // The ten earlier lines are gone, since a new pass empties "kd.log" before its first line.
  EXPECT_EQ(read("kd.log"), "after\r\n");
  EXPECT_EQ(key(), "kd.log");

  // The numbering goes on from the current index.
  write(line(10240 - 7, 'c'));
  // The file held the 7 bytes of "after\r\n", so the 10233 added above bring the count to exactly
  // 10240 and this line moves on.
  write("z\r\n");
  runUntilIdle();
  EXPECT_EQ(read("kd1.log"), "z\r\n");
}

// Closing returns early when the key names "kd.log", so "two" is appended through the same open
// descriptor.
TEST_F(KDLogTest, ResignActiveWhileTheFirstFileIsCurrentChangesNothing) {
  write("one\r\n");
  runUntilIdle();
  resignActive();
  write("two\r\n");
  runUntilIdle();
  EXPECT_EQ(read("kd.log"), "one\r\ntwo\r\n");
  EXPECT_EQ(key(), "kd.log");
}

TEST_F(KDLogTest, DeletedCurrentFileIsRecreatedAndCountedFromZero) {
  write(line(6000));
  runUntilIdle();
  std::filesystem::remove(folder() + "/kd.log");
  // Had the old count been kept, 6000 + 6000 = 12000 would send the following line to "kd0.log";
  // counted from zero, both lines fit.
  write(line(6000, 'y'));
  write("still here\r\n");
  runUntilIdle();
  EXPECT_EQ(read("kd.log"), line(6000, 'y') + "still here\r\n");
  EXPECT_FALSE(exists("kd0.log"));
}

// The kept line shares only the beginning "[ERROR] : ", which shows that the whole prefix must
// match.
TEST_F(KDLogTest, InvalidInstanceLinesAreDropped) {
  write("[ERROR] : Error: [JS Framework] Using invalid instance id 12\r\n");
  write("[ERROR] : other\r\n");
  runUntilIdle();
  EXPECT_EQ(read("kd.log"), "[ERROR] : other\r\n");
}

TEST_F(KDLogTest, GenLogFileEmptiesTheFileAndStoresItsName) {
  std::filesystem::create_directories(folder());
  std::ofstream(folder() + "/kd5.log") << "old";
  EXPECT_EQ(log->genLogFile("kd5.log"), folder() + "/kd5.log");
  EXPECT_EQ(read("kd5.log"), "");
  EXPECT_EQ(key(), "kd5.log");
}

TEST_F(KDLogTest, ClosingNeverFollowsAStoredNameOutOfTheFolder) {
  std::filesystem::create_directories(sandbox.file("other"));
  std::ofstream(sandbox.file("other/x.log")) << "keep";
  // Joined to the log folder, this name leads to the real file made above, so a link record
  // appended there would show in its content.
  NSUserDefaults::standardUserDefaults().setObject(kKDLogCurrentFileNameKey, "../other/x.log");
  resignActive();
  runUntilIdle();
  std::ifstream in(sandbox.file("other/x.log"));
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "keep");
}

TEST_F(KDLogTest, OneWriterPerProcess) {
  EXPECT_EQ(KDLog::sharedInstanceWithPath("/elsewhere"), log);
  EXPECT_EQ(log->logRootPath(), folder());
}
}  // namespace
