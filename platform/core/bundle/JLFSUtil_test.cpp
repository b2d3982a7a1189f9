/*
 * Checks folder sizes and counts on small trees built in a temporary folder, including a link that
 * points back to the top.
 */
#include "platform/core/bundle/JLFSUtil.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/TempDir.h"

TEST(JLFSUtilTest, CountsOneLevelOrTheWholeTree) {
  TempDir dir;
  ASSERT_TRUE(writeFileAtomically(dir.file("a.txt"), "12345"));
  ASSERT_TRUE(writeFileAtomically(dir.file("sub/b.txt"), "123"));
  ASSERT_TRUE(writeFileAtomically(dir.file("sub/deeper/c.txt"), "1"));
  std::filesystem::create_symlink(dir.path(), dir.file("sub/loop"));  // never followed
  struct Case {
    bool deep;
    uint64_t size;
    int64_t dirs, files;
  } cases[] = {{false, 5, 1, 1}, {true, 9, 2, 4}};
  for (const auto& c : cases) {
    int64_t dirs = -1, files = -1;
    EXPECT_EQ(JLFSUtil::folderSizeAtPath(dir.path(), c.deep, &dirs, &files), c.size) << c.deep;
    EXPECT_EQ(dirs, c.dirs) << c.deep;
    EXPECT_EQ(files, c.files) << c.deep;
  }
}

TEST(JLFSUtilTest, FilesAndMissingPaths) {
  TempDir dir;
  ASSERT_TRUE(writeFileAtomically(dir.file("a.txt"), "12345"));
  // Starting at -1 shows that both counts are written.
  int64_t dirs = -1, files = -1;
  EXPECT_EQ(JLFSUtil::folderSizeAtPath(dir.file("a.txt"), true, &dirs, &files), 5u);
  EXPECT_EQ(dirs + files, 0);
  EXPECT_EQ(JLFSUtil::folderSizeAtPath(dir.file("none"), true, &dirs, &files), 0u);
}
