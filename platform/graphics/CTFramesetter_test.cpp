/*
 * Checks that suggested sizes follow the constraints, then draws one string through a flipped
 * context and reads back the pixel rows it reached.
 */
#include "platform/graphics/CTFramesetter.h"

#include <gtest/gtest.h>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSAttributedString.h"

TEST(CTFramesetterTest, SuggestsWholeLinesWithinTheConstraints) {
  const NSAttributedString text("first line of text\nsecond", {NSFontDescription{"DejaVu Sans", 20}});
  EXPECT_EQ(CTFramesetterSuggestFrameSizeWithConstraints(NSAttributedString(), {100, 100}), (CGSize{0, 0}));
  const auto free = CTFramesetterSuggestFrameSizeWithConstraints(text, {1e9, 1e9});
  // 120 points is too narrow for the first line, so it wraps and the text grows taller.
  const auto narrow = CTFramesetterSuggestFrameSizeWithConstraints(text, {120, 1e9});
  EXPECT_LE(narrow.width, 120);
  EXPECT_GT(narrow.height, free.height);
  // Half the free height plus one point holds the first of the two lines but not the second.
  const auto oneLine = CTFramesetterSuggestFrameSizeWithConstraints(text, {1e9, free.height / 2 + 1});
  EXPECT_NEAR(oneLine.height, free.height / 2, 1);
}

TEST(CTFramesetterTest, DrawsFromTheFrameTopOfAYUpSpace) {
  const NSAttributedString text("Ab", {NSFontDescription{"DejaVu Sans", 20}, CGColor{0, 0, 1, 1}});
  const auto size = CTFramesetterSuggestFrameSizeWithConstraints(text, {1e9, 1e9});
  CGContext ctx({100, 100}, 1);  // top-left; flip it as a frame drawer does
  ctx.translateCTM(0, 100);
  ctx.scaleCTM(1, -1);
  CTFrameDraw(text, CGRectMake(10, 100 - 10 - size.height, size.width, size.height), ctx);  // top at y 10 on screen
  auto image = ctx.makeImage();
  // Start values outside the image: if nothing is drawn, top stays 100 and the last check fails.
  int top = 100, bottom = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (image->pixelAt(x, y)[3] > 0) top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_GE(top, 10);
  EXPECT_LE(bottom, 10 + int(size.height));
  EXPECT_LT(top, 20);  // upright: the capital's top near the frame's top
}
