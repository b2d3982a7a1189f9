/*
 * Draws into small image contexts and reads single pixels back, so each expectation pins down one
 * drawing rule, such as clipping, group alpha, shadow offset or erasing. Every test builds its own
 * context and takes the image after the drawing it checks. Drawing takes points while pixelAt
 * takes pixels, so the two differ where the scale is not 1.
 */
#include "platform/graphics/CGContext.h"

#include <gtest/gtest.h>

#include "platform/graphics/TextLayout.h"

TEST(CGContext, FillsStrokesAndClips) {
  CGContext ctx({20, 20}, 2);
  ctx.fillRect(CGRectMake(0, 0, 20, 20), {1, 1, 1, 1});
  ctx.strokeRect(CGRectMake(0, 0, 20, 20), {1, 0, 0, 1}, 2);
  ctx.saveGState();
  ctx.clipToRect(CGRectMake(5, 5, 5, 5));
  ctx.fillRect(CGRectMake(0, 0, 20, 20), {0, 0, 1, 1});
  ctx.restoreGState();
  auto image = ctx.makeImage();
  ASSERT_EQ(image->width(), 40);
  auto px = [&](int x, int y) { return image->pixelAt(x, y); };
  // At scale 2 the 2-point border covers the outer 4 pixels, so x = 1 is on it. The clip from 5 to
  // 10 points is pixels 10 to 19, which holds 14 but not 30.
  EXPECT_EQ(px(1, 20), (std::array<uint8_t, 4>{255, 0, 0, 255}));     // border
  EXPECT_EQ(px(14, 14), (std::array<uint8_t, 4>{0, 0, 255, 255}));    // clipped fill
  EXPECT_EQ(px(30, 30), (std::array<uint8_t, 4>{255, 255, 255, 255}));  // outside the clip
}

TEST(CGContext, TransparencyLayerAppliesAlphaOnce) {
  CGContext ctx({4, 4}, 1);
  ctx.beginTransparencyLayer(0.5);
  ctx.fillRect(CGRectMake(0, 0, 4, 4), {0, 0, 0, 1});
  ctx.fillRect(CGRectMake(0, 0, 4, 4), {0, 0, 0, 1});
  ctx.endTransparencyLayer();
  // Two opaque fills stay opaque within the group, which is then halved once to 128. Alpha applied
  // to each fill would give 0.75, about 191.
  EXPECT_NEAR(ctx.makeImage()->pixelAt(1, 1)[3], 128, 1);
}

TEST(CGContext, RoundedCornersLeaveCornerEmpty) {
  CGContext ctx({20, 20}, 1);
  ctx.fillRect(CGRectMake(0, 0, 20, 20), {0, 0, 0, 1}, 8);
  auto image = ctx.makeImage();
  EXPECT_EQ(image->pixelAt(0, 0)[3], 0);
  EXPECT_EQ(image->pixelAt(10, 10)[3], 255);
}

TEST(CGContext, TextDrawsInsideItsMeasuredBox) {
  TextStyle style;
  style.pointSize = 20;
  auto size = TextLayout::measure("Hello", style);
  EXPECT_GT(size.width, 30);
  EXPECT_LT(size.width, 80);
  EXPECT_GT(size.height, 18);
  CGContext ctx({100, 40}, 1);
  ctx.drawText("Hello", CGRectMake(0, 0, 100, 40), style);
  auto image = ctx.makeImage();
  int inked = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (image->pixelAt(x, y)[3] > 0) (x < size.width + 1 && y < size.height + 1 ? inked : outside)++;
  EXPECT_GT(inked, 50);
  EXPECT_EQ(outside, 0);
  // Wrapped text needs more lines.
  style.numberOfLines = 0;
  style.lineBreakMode = 0;
  EXPECT_GT(TextLayout::measure("Hello Hello Hello Hello", style, 60).height, 2 * size.height);
}

TEST(CGContext, ShadowIsABlurredOffsetCopyOfTheDrawing) {
  CGContext ctx({40, 40}, 1);
  ctx.saveGState();
  ctx.setShadowWithColor({4, 4}, 6, CGColor{0, 0, 0, 1});
  CGPath square;
  CGPathAddRect(square, CGRectMake(10, 10, 10, 10));
  ctx.fillPath(square, {1, 0, 0, 1});
  ctx.restoreGState();
  ctx.fillPath([] { CGPath p; CGPathAddRect(p, CGRectMake(30, 0, 4, 4)); return p; }(), {0, 0, 1, 1});
  auto image = ctx.makeImage();
  EXPECT_EQ(image->pixelAt(15, 15), (std::array<uint8_t, 4>{255, 0, 0, 255}));  // the drawing itself
  // The square spans 10 to 20 and its shadow 14 to 24, so (22, 22) is past the red but under the
  // shadow.
  EXPECT_EQ(image->pixelAt(22, 22)[0], 0);                                     // shadow, down and right
  EXPECT_GT(image->pixelAt(22, 22)[3], 100);
  const int faint = image->pixelAt(26, 26)[3];  // the blur fades out past the offset copy
  EXPECT_GT(faint, 0);
  EXPECT_LT(faint, image->pixelAt(22, 22)[3]);
  EXPECT_EQ(image->pixelAt(8, 8)[3] < image->pixelAt(22, 22)[3], true);
  EXPECT_EQ(image->pixelAt(32, 2)[2], 255);  // restored: no shadow after the state
  // A shadow of the blue square would have been centred here, at (32, 2) plus (4, 4).
  EXPECT_EQ(image->pixelAt(36, 6)[3], 0);
}

TEST(CGContext, ClearBlendModeErasesAlongTheStroke) {
  CGContext ctx({20, 20}, 1);
  ctx.fillRect(CGRectMake(0, 0, 20, 20), {0, 0, 0, 1});
  ctx.saveGState();
  ctx.setBlendMode(CGBlendMode::Clear);
  CGPath line;
  CGPathMoveToPoint(line, 0, 10);
  CGPathAddLineToPoint(line, 20, 10);
  // Clear mode erases by the stroke's coverage, here y 8 to 12. In normal mode this transparent
  // colour would leave the black as it is.
  ctx.strokePath(line, {0, 0, 0, 0}, 4);
  ctx.restoreGState();
  auto image = ctx.makeImage();
  EXPECT_EQ(image->pixelAt(10, 10)[3], 0);
  EXPECT_EQ(image->pixelAt(10, 2)[3], 255);
}
