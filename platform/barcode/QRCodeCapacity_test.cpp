/*
 * Checks the capacity table by sample values, by out-of-range input and by its shape.
 */
#include "platform/barcode/QRCodeCapacity.h"

#include <gtest/gtest.h>

TEST(QRCodeCapacityTest, DataCodewordsPerVersionAndLevel) {
  struct Case {
    int version;
    const char* level;
    int codewords;
  } cases[] = {{1, "L", 19}, {1, "H", 9}, {3, "M", 44}, {7, "Q", 88}, {10, "M", 216}, {27, "L", 1468}, {40, "H", 1276}};
  // Each sample goes both ways, so a lookup off by one version fails in either direction.
  for (const auto& c : cases) {
    EXPECT_EQ(QRCodeCapacity::dataCodewords(c.version, c.level), c.codewords) << c.version << c.level;
    EXPECT_EQ(QRCodeCapacity::versionForDataCodewords(c.codewords, c.level), c.version) << c.version << c.level;
  }
  EXPECT_EQ(QRCodeCapacity::dataCodewords(0, "L"), 0);
  EXPECT_EQ(QRCodeCapacity::dataCodewords(41, "L"), 0);
  EXPECT_EQ(QRCodeCapacity::dataCodewords(1, "X"), 0);
  // 20 lies between version 1 (19) and version 2 (34); the lookup does not round up.
  EXPECT_EQ(QRCodeCapacity::versionForDataCodewords(20, "L"), 0);
}

// Strict growth is what makes the reverse lookup unambiguous.
TEST(QRCodeCapacityTest, EachLevelGrowsWithTheVersion) {
  for (const char* level : {"L", "M", "Q", "H"})
    for (int v = 2; v <= 40; ++v)
      EXPECT_GT(QRCodeCapacity::dataCodewords(v, level), QRCodeCapacity::dataCodewords(v - 1, level)) << level << v;
}
