/*
 * Compares drawings pixel by pixel to tell which font served a text: the same pixels from two
 * family names mean the same glyphs were used. The last test asks Fontconfig itself for its font
 * files, which needs the configuration installed first.
 */
#include "platform/graphics/FontConfiguration.h"

#include <set>
#include <string>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"

namespace {

// The pixels of `text` drawn in black in `family` on a white ground.
std::vector<uint8_t> drawn(const std::string& text, const std::string& family) {
  CGContext context(CGSizeMake(160, 40), 1);
  // inked() counts dark pixels, so the ground has to be white.
  context.fillRect(CGRectMake(0, 0, 160, 40), {1, 1, 1, 1});
  TextStyle style;
  style.family = family;
  style.pointSize = 24;
  context.drawText(text, CGRectMake(4, 4, 152, 32), style);
  return context.makeImage()->pixels();
}

int inked(const std::vector<uint8_t>& pixels) {
  // Only red is read, which is enough to tell black from white; i steps over four bytes a pixel.
  int n = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) n += pixels[i] < 128;
  return n;
}

TEST(FontConfigurationTest, ChineseJapaneseAndKoreanFallBackToWenQuanYiMicroHei) {
  // No spaces: DejaVu Sans has its own, which would change the line's height beside Chinese.
  for (const std::string text : {"默认相册", "ひらがな", "한국어", "長春"}) {
    const auto fallback = drawn(text, "DejaVu Sans");
    EXPECT_EQ(fallback, drawn(text, "WenQuanYi Micro Hei")) << text;
    EXPECT_EQ(fallback, drawn(text, "No Such Family")) << text;
    // Equal pictures could all be blank; this makes sure that something was drawn.
    EXPECT_GT(inked(fallback), 100) << text;
  }
  // Missing-glyph boxes could pass the checks above by looking alike in each family, but two
  // different words would then match too.
  EXPECT_NE(drawn("默认", "DejaVu Sans"), drawn("相册", "DejaVu Sans")) << "glyphs, not alike boxes";
}

TEST(FontConfigurationTest, LatinTextOfAnyFamilyFallsBackToDejaVuSans) {
  const auto dejavu = drawn("Done Cancel", "DejaVu Sans");
  EXPECT_EQ(dejavu, drawn("Done Cancel", "Helvetica Neue"));
  EXPECT_EQ(dejavu, drawn("Done Cancel", "sans-serif"));
  EXPECT_NE(dejavu, drawn("Done Cancel", "WenQuanYi Micro Hei")) << "Latin comes from DejaVu, not the CJK font";
}

TEST(FontConfigurationTest, OnlyTheProjectsFontFilesAreKnown) {
  drawn("a", "DejaVu Sans");  // laying out text installs the configuration
  const std::set<std::string> allowed = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",  "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",     "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
  // An empty pattern matches all fonts, and only the file name is asked of each.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* fonts = FcFontList(FcConfigGetCurrent(), pattern, objects);
  ASSERT_NE(fonts, nullptr);
  std::set<std::string> files;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    // The string belongs to the pattern, so it is copied before the set is destroyed. Faces from
    // one .ttc file share a name and fold into one entry.
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) files.insert(reinterpret_cast<char*>(file));
  }
  FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  EXPECT_EQ(files, allowed);
}

}  // namespace
