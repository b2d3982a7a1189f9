/*
 * Checks handles against small real files, following the offset from call to call, since each read
 * or write starts where the last one ended.
 */
#include "platform/foundation/NSFileHandle.h"

#include <gtest/gtest.h>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/TempDir.h"

namespace {
// Gives a failed read its own text, so it cannot pass for an empty one.
std::string text(const std::optional<std::vector<uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(failed)";
}
}  // namespace

TEST(NSFileHandleTest, NoHandleForMissingFilesOrFolders) {
  TempDir dir;
  EXPECT_EQ(NSFileHandle::fileHandleForReadingAtPath(dir.file("none")), nullptr);
  EXPECT_EQ(NSFileHandle::fileHandleForWritingAtPath(dir.file("none")), nullptr);
  EXPECT_EQ(NSFileHandle::fileHandleForUpdatingAtPath(dir.path()), nullptr);
  EXPECT_EQ(readFileBytes(dir.file("none")), std::nullopt);  // nothing was created
}

TEST(NSFileHandleTest, ReadsFromAnOffset) {
  TempDir dir;
  ASSERT_TRUE(writeFileAtomically(dir.file("f"), "0123456789"));
  auto handle = NSFileHandle::fileHandleForReadingAtPath(dir.file("f"));
  ASSERT_TRUE(handle);
  ASSERT_TRUE(handle->seekToFileOffset(3));
  EXPECT_EQ(text(handle->readDataOfLength(4)), "3456");
  // The seek to 3 and the read of 4 leave the offset at 7, so three bytes remain.
  EXPECT_EQ(text(handle->readDataToEndOfFile()), "789");
  EXPECT_EQ(text(handle->readDataOfLength(UINT64_MAX)), "");  // a huge length allocates nothing

  uint8_t buffer[8];
  ASSERT_TRUE(handle->seekToFileOffset(4));
  EXPECT_EQ(handle->readIntoBuffer(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, buffer + 4), "4567");
  // The offset is 8 of 10, so only two bytes are left for a buffer of eight.
  EXPECT_EQ(handle->readIntoBuffer(buffer, sizeof buffer), 2u) << "fewer only at the end";
  EXPECT_EQ(handle->readIntoBuffer(buffer, sizeof buffer), 0u);
}

TEST(NSFileHandleTest, CutsWritesAndExtendsWithZeros) {
  TempDir dir;
  ASSERT_TRUE(writeFileAtomically(dir.file("f"), "0123456789"));
  auto handle = NSFileHandle::fileHandleForUpdatingAtPath(dir.file("f"));
  ASSERT_TRUE(handle);
  ASSERT_TRUE(handle->truncateFileAtOffset(2));
  // The cut moved the offset to 2, so these bytes land straight after "01" and the offset becomes
  // 4.
  ASSERT_TRUE(handle->writeData({'x', 'y'}));
  EXPECT_EQ(handle->offsetInFile(), 4u);
  ASSERT_TRUE(handle->truncateFileAtOffset(6));
  handle->closeFile();
  // The length is given because the text holds zero bytes, at which a plain literal would end.
  EXPECT_EQ(text(readFileBytes(dir.file("f"))), std::string("01xy\0\0", 6));
}
