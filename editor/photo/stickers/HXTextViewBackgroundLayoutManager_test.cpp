#include "editor/photo/stickers/HXTextViewBackgroundLayoutManager.h"

#include <gtest/gtest.h>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSTextContainer.h"
#include "platform/graphics/NSTextStorage.h"
#include "platform/ui/UIGraphics.h"

namespace {
// Fills the array directly without any text layout, so allRectDict starts empty and gains entries
// just for the lines that snapping rewrites.
std::shared_ptr<HXTextViewBackgroundLayoutManager> snapped(const std::vector<CGRect>& rects) {
  auto manager = std::make_shared<HXTextViewBackgroundLayoutManager>();
  manager->allRectArray() = rects;
  manager->preProccess();
  return manager;
}
}  // namespace

TEST(HXTextViewBackgroundLayoutManagerTest, StartsWithRadiusAndNoColour) {
  HXTextViewBackgroundLayoutManager m;
  EXPECT_DOUBLE_EQ(m.radius(), 0.18);
  EXPECT_FALSE(m.usedColor());
  EXPECT_EQ(m.type(), 0);
}

TEST(HXTextViewBackgroundLayoutManagerTest, NearlyAlignedLinesSnapTogether) {
  // The left edges differ by 1, below 7.2, and both lines end at 100, so the second line takes the
  // first one's x and width.
  auto m = snapped({CGRectMake(0, 0, 100, 20), CGRectMake(1, 20, 99, 20)});
  EXPECT_EQ(m->allRectArray()[1], CGRectMake(0, 20, 100, 20));
  EXPECT_EQ(m->allRectDict()[20], CGRectMake(0, 20, 100, 20));
  // Far apart: nothing moves.
  auto apart = snapped({CGRectMake(0, 0, 100, 20), CGRectMake(30, 20, 40, 20)});
  // The left edges are 30 apart and so are the right edges, 70 against 100, both beyond 7.2.
  EXPECT_EQ(apart->allRectArray()[1], CGRectMake(30, 20, 40, 20));
  // The previous line takes a slightly wider current line's span.
  auto wider = snapped({CGRectMake(2, 0, 100, 20), CGRectMake(0, 20, 104, 20)});
  // The left edge moves from 2 to 0 and the right edge from 102 to 104; y and height stay the
  // line's own.
  EXPECT_EQ(wider->allRectArray()[0], CGRectMake(0, 0, 104, 20));
}

TEST(HXTextViewBackgroundLayoutManagerTest, ASnappingPassThatWouldRevisitItselfFinishes) {
  std::vector<CGRect> rects;
  // Each pair is x and width, chosen with left edges at most 5 apart so that changes keep passing
  // between neighbours.
  const double xs[][2] = {{0, 293}, {2, 294}, {4, 157}, {5, 283}, {3, 166}, {3, 297}};
  for (int i = 0; i < 6; ++i) rects.push_back(CGRectMake(xs[i][0], 20.0 * i, xs[i][1], 20));
  auto m = snapped(rects);
  ASSERT_EQ(m->allRectArray().size(), 6u);
  // The final spans are left open; what counts is that the pass ends and no line changes its y or
  // gets lost.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(m->allRectArray()[i].origin.y, 20.0 * double(i));
}

TEST(HXTextViewBackgroundLayoutManagerTest, DrawingCollectsOneRectanglePerLineAndExportsLayoutData) {
  auto storage = std::make_shared<NSTextStorage>();
  auto manager = std::make_shared<HXTextViewBackgroundLayoutManager>();
  // The huge height keeps the container from cutting off lines.
  auto container = std::make_shared<NSTextContainer>(CGSizeMake(300, 1e9));
  manager->addTextContainer(container);
  storage->addLayoutManager(manager);
  storage->setAttributedString(
      NSAttributedString("first line\nsecond\nthird line here", {NSFontDescription{"DejaVu Sans", 20}, std::nullopt,
                                                                 NSParagraphStyle{8}}));
  manager->setType(2);
  CGContext ctx({300, 120}, 1);
  UIGraphicsPushContext(ctx);
  // The pushed context is what the draw finds as current; without one it would still collect
  // rectangles but paint nothing.
  manager->drawBackgroundForGlyphRange({0, manager->numberOfGlyphs()}, {0, 0});
  UIGraphicsPopContext();
  EXPECT_EQ(manager->rectArray().size(), 3u);
  EXPECT_EQ(manager->allUsedRects().size(), 3u);
  // The range began at glyph 0, so the next draw is set to rebuild the cache.
  EXPECT_EQ(manager->isCleanAllRectArray(), 1.0);
  EXPECT_EQ(ctx.makeImage()->pixelAt(20, 10)[3], 255);  // the fill behind the first line
  const auto data = manager->layoutData();
  EXPECT_EQ(data.type, 2);
  EXPECT_EQ(data.lineUsedRects, manager->allUsedRects());
  EXPECT_EQ(data.textContainerSize, CGSizeMake(300, 1e9));
  EXPECT_FALSE(data.color);

  HXTextViewBackgroundLayoutManager other;
  // A colour is set first to show that layout data without one clears it instead of leaving the
  // old value.
  other.setUsedColor(UIColor{1, 0, 0, 1});
  other.setLayoutData(HXTextLayoutData{1, 0.25, std::nullopt, {}, std::nullopt});
  EXPECT_FALSE(other.usedColor());  // no colour key: none
  EXPECT_EQ(other.type(), 1);
  // Exact comparison works because 0.25 survives the narrowing to float in setLayoutData.
  EXPECT_EQ(other.radius(), 0.25);
}
