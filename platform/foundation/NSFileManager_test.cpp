/*
 * Runs the shared manager on temporary trees and compares the numeric error codes, since callers
 * tell failures apart by them. The errno mapping is checked directly, because failures such as a
 * full disk are hard to bring about in a test.
 */
#include "platform/foundation/NSFileManager.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/TempDir.h"

namespace {
// Turns success and failure into one comparable text, so a failed check prints the code it got.
std::string codeOf(const std::optional<NSError>& error) { return error ? std::to_string(error->code) : "ok"; }
}  // namespace

TEST(NSFileManagerTest, MissingItemsAnswerThePlatformCodes) {
  TempDir dir;
  auto& fm = NSFileManager::defaultManager();
  // Removing a missing item gives the write-side code 4, while a copy from a missing source gives
  // the read-side code 260.
  EXPECT_EQ(codeOf(fm.removeItemAtPath(dir.file("none"))), "4");
  auto attributes = fm.attributesOfItemAtPath(dir.file("none"));
  ASSERT_FALSE(attributes.ok());
  EXPECT_EQ(attributes.error().code, NSFileReadNoSuchFileError);
  EXPECT_EQ(attributes.error().domain, NSCocoaErrorDomain);
  EXPECT_EQ(codeOf(fm.copyItemAtPath(dir.file("none"), dir.file("b"))), "260");
  EXPECT_FALSE(fm.contentsOfDirectoryAtPath(dir.file("none")).ok());
}

TEST(NSFileManagerTest, ErrnoMapsToReadAndWriteCodes) {
  EXPECT_EQ(NSFileManager::writeError(EACCES, "/x").code, NSFileWriteNoPermissionError);
  EXPECT_EQ(NSFileManager::writeError(ENOSPC, "/x").code, NSFileWriteOutOfSpaceError);
  // EIO has no case of its own, so it shows the default branch.
  EXPECT_EQ(NSFileManager::readError(EIO, "/x").code, NSFileReadUnknownError);
  EXPECT_EQ(NSFileManager::readError(EFBIG, "/x").code, NSFileReadTooLargeError);
}

TEST(NSFileManagerTest, CopyMoveAndRemoveFolders) {
  TempDir dir;
  auto& fm = NSFileManager::defaultManager();
  ASSERT_EQ(codeOf(fm.createDirectoryAtPath(dir.file("a/b"), true)), "ok");
  ASSERT_TRUE(writeFileAtomically(dir.file("a/b/f.txt"), "hello"));
  EXPECT_EQ(codeOf(fm.copyItemAtPath(dir.file("a"), dir.file("c"))), "ok");
  EXPECT_EQ(readFileBytes(dir.file("c/b/f.txt"))->size(), 5u);
  // The destination exists from the first copy, so the second is refused.
  EXPECT_EQ(codeOf(fm.copyItemAtPath(dir.file("a"), dir.file("c"))), "516");  // never merges
  EXPECT_EQ(codeOf(fm.moveItemAtPath(dir.file("c"), dir.file("d"))), "ok");
  bool isDirectory = false;
  EXPECT_TRUE(fm.fileExistsAtPath(dir.file("d/b"), &isDirectory));
  EXPECT_TRUE(isDirectory);
  EXPECT_FALSE(fm.fileExistsAtPath(dir.file("c")));
  EXPECT_EQ(codeOf(fm.removeItemAtPath(dir.file("d"))), "ok");
  EXPECT_FALSE(fm.fileExistsAtPath(dir.file("d")));
  auto names = fm.contentsOfDirectoryAtPath(dir.file("a"));
  ASSERT_TRUE(names.ok());
  // Only the direct child is listed, not the f.txt inside it.
  EXPECT_EQ(names.value(), std::vector<std::string>{"b"});
}

TEST(NSFileManagerTest, CreatingAFolderOverAFileFails) {
  TempDir dir;
  ASSERT_TRUE(writeFileAtomically(dir.file("f"), "x"));
  // Both modes are tried because they take different branches, and a file in the way must fail in
  // each.
  EXPECT_NE(codeOf(NSFileManager::defaultManager().createDirectoryAtPath(dir.file("f"), true)), "ok");
  EXPECT_NE(codeOf(NSFileManager::defaultManager().createDirectoryAtPath(dir.file("f"), false)), "ok");
}
