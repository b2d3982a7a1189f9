/*
 * Loads a font under a made-up family name and proves by text width that layout then uses it;
 * files that are no font must give none or null.
 */
#include "platform/core/nview/H5CoreTool.h"

#include <gtest/gtest.h>

#include "platform/testing/RenamedFont.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/TextLayout.h"
#include "platform/testing/TempDir.h"

TEST(H5CoreToolTest, LoadsAFontFileSoItsFamilyLaysOutText) {
  TempDir dir;
  const std::string path = dir.file("font.ttf");
  // Registration lasts for the whole process, so no earlier test may load this family, or the
  // width before loading would already be wide.
  ASSERT_TRUE(vexo_test::writeRenamedFont(path, "Vexo Loader Mono"));
  TextStyle style;
  style.family = "Vexo Loader Mono";
  style.pointSize = 20;
  // Unknown, the family falls back to the default sans face, where an "i" is narrow.
  const double before = TextLayout::measure("iiiiiiiiii", style).width;
  EXPECT_EQ(H5CoreTool::dynamicLoadFontMeta(path),
            (nlohmann::json{{"name", "Vexo Loader Mono"}, {"style", "Book"}, {"path", path}}));
  ASSERT_EQ(H5CoreTool::dynamicLoadFont(path), "Vexo Loader Mono");
  const double after = TextLayout::measure("iiiiiiiiii", style).width;
  EXPECT_LT(before, 70);
  // Ten letters at 20 points and 0.6 em make 120, well clear of the fallback's limit of 70.
  EXPECT_GT(after, 110);  // a monospaced "i" is 0.6 em

  const std::string junk = dir.file("junk.ttf");
  ASSERT_TRUE(writeFileAtomically(junk, "not a font"));
  EXPECT_EQ(H5CoreTool::dynamicLoadFont(junk), std::nullopt);
  EXPECT_TRUE(H5CoreTool::dynamicLoadFontMeta(junk).is_null());
  EXPECT_EQ(H5CoreTool::dynamicLoadFont(dir.file("missing.ttf")), std::nullopt);
}
