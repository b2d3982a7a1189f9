// The one reader: regular files read whole or within a limit; folders, fifos, devices and
// unreadable files refused with a reason, at once and without throwing.
#include "platform/foundation/FileUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileHandle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/testing/SpecialFiles.h"
#include "platform/testing/TempDir.h"

namespace {
// "ok TEXT", or the refusal's code and description with the folder's path taken out.
std::string outcome(const Result<std::vector<uint8_t>>& read, const std::string& folder) {
  if (read) return "ok " + std::string(read.value().begin(), read.value().end());
  std::string text = read.error().localizedDescription();
  if (auto at = text.find(folder); at != std::string::npos) text.replace(at, folder.size(), "DIR");
  return std::to_string(read.error().code) + " " + text;
}
}  // namespace

TEST(FileUtilTest, RefusesWhatIsNoRegularFileAndNeverWaitsOnAFifo) {
  TempDir dir;
  ASSERT_TRUE(writeFileAtomically(dir.file("plain"), "0123456789"));
  ASSERT_TRUE(writeFileAtomically(dir.file("empty"), ""));
  for (auto kind : SpecialFiles::all())
    ASSERT_TRUE(SpecialFiles::make(dir.file(SpecialFiles::name(kind)), kind, {'s', 'e', 'c', 'r', 'e', 't'}));
  SpecialFiles::ThreadWithoutReadOverride strict;
  struct Case {
    std::string path;
    uint64_t limit;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {dir.file("plain"), UINT64_MAX, "ok 0123456789"},
      {dir.file("plain"), 10, "ok 0123456789"},
      {dir.file("plain"), 9, "263 File too large: DIR/plain"},
      {dir.file("empty"), 0, "ok "},
      {dir.file("missing"), UINT64_MAX, "260 No such file or directory: DIR/missing"},
      {"", UINT64_MAX, "260 No such file or directory: "},
      {dir.file("folder"), UINT64_MAX, "256 Is a directory: DIR/folder"},
      {dir.file("fifo"), UINT64_MAX, "256 Not a regular file: DIR/fifo"},
      {"/dev/null", UINT64_MAX, "256 Not a regular file: /dev/null"},
      {dir.file("unreadable"), UINT64_MAX, "257 Permission denied: DIR/unreadable"},
  };
  for (const auto& c : cases) {
    if (c.path == dir.file("unreadable") && !strict.effective()) continue;  // skipped below
    EXPECT_EQ(outcome(readFileContents(c.path, c.limit), dir.path()), c.expected) << c.path;
    EXPECT_EQ(readFileBytes(c.path).has_value(), c.expected.starts_with("ok") || c.limit != UINT64_MAX) << c.path;
    EXPECT_EQ(readableFileError(c.path).has_value(), !c.expected.starts_with("ok") && c.limit == UINT64_MAX) << c.path;
  }
  if (!strict.effective()) GTEST_SKIP() << "the unreadable row: root's read override could not be dropped here";
}

// The file handle opens through the same rule, for writing too: a fifo's reader is never
// waited for, and a folder or device is never written.
TEST(FileUtilTest, FileHandlesOpenOnlyRegularFiles) {
  TempDir dir;
  ASSERT_TRUE(SpecialFiles::make(dir.file("fifo"), SpecialFile::Fifo));
  ASSERT_TRUE(writeFileAtomically(dir.file("plain"), "x"));
  for (const std::string& path : {dir.file("fifo"), dir.path(), std::string("/dev/null")}) {
    EXPECT_EQ(NSFileHandle::fileHandleForReadingAtPath(path), nullptr) << path;
    EXPECT_EQ(NSFileHandle::fileHandleForWritingAtPath(path), nullptr) << path;
    EXPECT_EQ(NSFileHandle::fileHandleForUpdatingAtPath(path), nullptr) << path;
  }
  // What it hands out reads and writes as before: blocking, on the file itself.
  auto opened = openRegularFile(dir.file("plain"), O_RDWR);
  ASSERT_TRUE(opened) << opened.error().localizedDescription();
  EXPECT_EQ(::fcntl(opened.value(), F_GETFL) & (O_NONBLOCK | O_ACCMODE), O_RDWR);
  EXPECT_EQ(::write(opened.value(), "y", 1), 1);
  ::close(opened.value());
  EXPECT_EQ(readFileBytes(dir.file("plain")), std::vector<uint8_t>{'y'});
}
