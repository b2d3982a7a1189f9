/*
 * Checks line ranges, used rectangles, wrapping and drawing on real Pango layouts. Laid ties a
 * storage, a manager and a container together and keeps all three alive, which matters because the
 * manager points to its storage weakly. Expectations compare lines with each other or with the
 * container rather than with exact glyph sizes.
 */
#include "platform/graphics/NSLayoutManager.h"

#include <gtest/gtest.h>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSTextContainer.h"
#include "platform/graphics/NSTextStorage.h"

namespace {
struct Laid {
  std::shared_ptr<NSTextStorage> storage = std::make_shared<NSTextStorage>();
  std::shared_ptr<NSLayoutManager> manager = std::make_shared<NSLayoutManager>();
  std::shared_ptr<NSTextContainer> container;
  // The text is set last, after storage and manager are joined, so even the first layout depends
  // on the manager noticing the storage's present text when asked.
  Laid(const std::string& text, double width, NSParagraphStyle style = {}) {
    container = std::make_shared<NSTextContainer>(CGSizeMake(width, 1e9));
    manager->addTextContainer(container);
    storage->addLayoutManager(manager);
    storage->setAttributedString(NSAttributedString(text, {NSFontDescription{"DejaVu Sans", 20}, std::nullopt, style}));
  }
  std::vector<std::pair<CGRect, NSRange>> fragments() const {
    std::vector<std::pair<CGRect, NSRange>> out;
    manager->enumerateLineFragmentsForGlyphRange({0, manager->numberOfGlyphs()},
                                                 [&](CGRect, CGRect used, NSTextContainer&, NSRange r, bool&) {
                                                   out.push_back({used, r});
                                                 });
    return out;
  }
};
}  // namespace

TEST(NSLayoutManagerTest, LinesTileTheTextAndTheirUsedRectsStack) {
  Laid t("one\ntwo words here\nx", 300, NSParagraphStyle{8});
  auto f = t.fragments();
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].second, (NSRange{0, 4}));  // the line break belongs to its line
  // 14 characters and their line break; the next line therefore starts at 4 + 15 = 19.
  EXPECT_EQ(f[1].second, (NSRange{4, 15}));
  EXPECT_EQ(f[2].second, (NSRange{19, 1}));
  EXPECT_DOUBLE_EQ(f[0].first.origin.x, 0);
  EXPECT_DOUBLE_EQ(CGRectGetMaxY(f[0].first), f[1].first.origin.y);  // spacing below, none after the last
  EXPECT_GT(f[1].first.size.width, f[0].first.size.width);
  EXPECT_LT(f[2].first.size.height, f[1].first.size.height);
  EXPECT_EQ(t.manager->usedRectForTextContainer(*t.container).size.height, CGRectGetMaxY(f[2].first));
}

TEST(NSLayoutManagerTest, NarrowContainersWrapAndLaterEditsAreSeen) {
  Laid t("aaaa bbbb cccc dddd", 80);
  EXPECT_GT(t.fragments().size(), 1u);
  // The used width includes the padding of 5 at both ends, so the text itself wraps at 70; the
  // half point allows for rounding.
  for (const auto& [used, range] : t.fragments()) EXPECT_LE(used.size.width, 80.5);
  t.storage->setAttributedString(NSAttributedString("a"));
  EXPECT_EQ(t.fragments().size(), 1u);
  t.storage->setAttributedString(NSAttributedString(""));
  EXPECT_TRUE(t.fragments().empty());
  // Location 3 is clamped to the empty text's end, 0, which leaves no length.
  EXPECT_EQ(t.manager->glyphRangeForCharacterRange({3, 9}), (NSRange{0, 0}));
}

TEST(NSLayoutManagerTest, CentredLinesUseTheMiddleAndGlyphsDraw) {
  NSParagraphStyle centred;
  centred.alignment = 1;
  Laid t("hi", 200, centred);
  auto f = t.fragments();
  ASSERT_EQ(f.size(), 1u);
  // The padding is equal on both sides, so the rectangle's middle is the text's middle, half of
  // 200.
  EXPECT_NEAR(f[0].first.origin.x + f[0].first.size.width / 2, 100, 1);
  CGContext ctx({200, 40}, 1);
  t.manager->drawGlyphsForGlyphRange({0, 2}, {0, 0}, ctx);
  auto image = ctx.makeImage();
  int inked = 0;
  // A painted pixel in columns 81 to 119 adds 1 and one elsewhere takes off 1000, so stray ink
  // outweighs the little that two letters leave in the middle.
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 40; ++y) inked += image->pixelAt(x, y)[3] > 0 ? (x > 80 && x < 120 ? 1 : -1000) : 0;
  EXPECT_GT(inked, 0);
}
