/*
 * Checks both digests against known values for empty, short and multi-block files, then the two
 * failures: a missing file and a folder.
 */
#include "plugins/core/file/FileDigest.h"

#include <gtest/gtest.h>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/TempDir.h"

TEST(FileDigestTest, KnownDigestsAcrossChunkBoundaries) {
  TempDir dir;
  struct Case {
    std::string content, md5, sha1;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8", "291e9a6c66994949b57ba5e650361e98fc36b1ba"},
      // More than two read blocks, the last one short.
      {std::string(600 * 1024 + 7, 'a'), "100f42f3ab06e26cd4aa8c07d4839c21", "b0bcdc3de8b1210eb4104ff9a18f3c579829d2f0"},
  };
  // The largest case has 614407 bytes, which is two blocks of 262144 and a rest of 90119, so the
  // digest must carry over from block to block.
  for (const auto& c : cases) {
    ASSERT_TRUE(writeFileAtomically(dir.file("f"), c.content));
    // value_or turns a missing digest into a readable mismatch, and the size printed on failure
    // tells which case it was.
    EXPECT_EQ(FileDigest::fileMD5HashWithPath(dir.file("f")).value_or("(none)"), c.md5) << c.content.size();
    EXPECT_EQ(FileDigest::fileSha1HashWithPath(dir.file("f")).value_or("(none)"), c.sha1) << c.content.size();
  }
  EXPECT_FALSE(FileDigest::fileMD5HashWithPath(dir.file("none")));
  EXPECT_FALSE(FileDigest::fileSha1HashWithPath(dir.path()));
}
