/*
 * Checks the image operations by where colours land. Most cases start from one picture with a red
 * top-left quarter on green, so a turn, mirror, crop or stretch shows in a few sampled pixels.
 * Comparing image pointers tells whether the receiver itself came back or a copy. The colour
 * matrix of HXImageUtil and the shared fitting function are covered here too.
 */
#include "editor/photo/brushes/UIImageHXBlurryBrush.h"

#include <gtest/gtest.h>

#include "editor/photo/brushes/HXImageUtil.h"
#include "editor/photo/brushes/HXPaintBrush.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIKitFixture.h"

namespace {

using Pixel = std::array<uint8_t, 4>;

// A w x h picture, red in its top-left quarter and green elsewhere.
std::shared_ptr<UIImage> marked(int w, int h, double scale = 1, CGImageAlphaInfo info = CGImageAlphaInfo::Last) {
  // Alpha is 255 throughout, so the colours mean the same whether the tag says straight or
  // premultiplied.
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      const bool corner = x < w / 2 && y < h / 2;
      p[0] = corner ? 255 : 0, p[1] = corner ? 0 : 255, p[2] = 0, p[3] = 255;
    }
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px), info), scale);
}

class UIImageHXBlurryBrushTest : public UIKitFixture {};

// Covers fit, fill, the zero size and equal sizes. The 3 x 3 case has the factor 10/3, whose
// product must not be rounded up to 11.
TEST_F(UIImageHXBlurryBrushTest, ScaledSizes) {
  struct Case {
    CGSize size, target;
    bool both;
    CGSize expected;
  } cases[] = {
      {{100, 50}, {200, 200}, false, {200, 100}},
      {{100, 50}, {200, 200}, true, {400, 200}},
      {{0, 0}, {200, 200}, false, {0, 0}},
      {{3, 3}, {10, 10}, false, {10, 10}},
      {{10, 10}, {10, 10}, true, {10, 10}},
  };
  for (const auto& c : cases) {
    const auto got = HXME_scaleImageSizeBySize(c.size, c.target, c.both);
    EXPECT_EQ(got, c.expected) << c.size.width << "x" << c.size.height << " both " << c.both;
  }
}

// The fit factor is 0.25, so the picture takes 100 x 50 with 25 clear rows above and below. Pixel
// (10, 30) comes from (40, 20), which is red, and (90, 70) from (360, 180), which is green.
TEST_F(UIImageHXBlurryBrushTest, FittingCentresThePictureAndKeepsTheMarginsClear) {
  auto image = marked(400, 200);
  EXPECT_EQ(HXME_scaleToFitSize(image, CGSizeMake(400, 200)), image) << "its own size: the receiver";
  auto fitted = HXME_scaleToFitSize(image, CGSizeMake(100, 100));
  ASSERT_TRUE(fitted);
  auto px = fitted->CGImage();
  EXPECT_EQ(px->width(), 100);
  EXPECT_EQ(px->pixelAt(50, 10)[3], 0) << "above (0, 25, 100, 50)";
  EXPECT_EQ(px->pixelAt(10, 30), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(px->pixelAt(90, 70), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(px->pixelAt(50, 90)[3], 0);
  // Filling stretches by 0.25 across and 0.5 down, so (10, 10) still comes from (40, 20), with no
  // margin left.
  auto filled = HXME_scaleToFillSize(image, CGSizeMake(100, 100));
  EXPECT_EQ(filled->CGImage()->pixelAt(10, 10), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(filled->CGImage()->pixelAt(90, 90), (Pixel{0, 255, 0, 255}));
}

// A clockwise quarter turn takes (x, y) to about (50 - y, x). So (40, 10) shows the red (10, 10),
// and (10, 10) shows the green (10, 40).
TEST_F(UIImageHXBlurryBrushTest, APositiveTurnIsClockwiseAsSeen) {
  auto turned = HXME_imageRotatedByRadians(*marked(100, 50), M_PI / 2);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->size(), CGSizeMake(50, 100));
  // The red top-left corner ends at the top right.
  EXPECT_EQ(turned->CGImage()->pixelAt(40, 10), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(turned->CGImage()->pixelAt(10, 10)[1], 255);
}

TEST_F(UIImageHXBlurryBrushTest, CropsMergesAndUprightCopies) {
  auto image = marked(100, 60);
  EXPECT_EQ(HXME_cropInRect(image, CGRectMake(0, 0, 100, 60)), image);
  // The red quarter ends at x = 50 and y = 30, so the cut's first pixel, (40, 20), is still red.
  auto cut = HXME_cropInRect(image, CGRectMake(40, 20, 20, 20));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->size(), CGSizeMake(20, 20));
  EXPECT_EQ(cut->CGImage()->pixelAt(0, 0), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(HXME_cropInRect(image, CGRectMake(500, 500, 10, 10)), nullptr);

  // A single blue pixel: if layers were stretched to the canvas, it would also cover (50, 50).
  auto over = UIImage::imageWithCGImage(CGImage::withPixels(1, 1, {0, 0, 255, 255}));
  auto merged = HXME_mergeimages(image, {over});
  EXPECT_EQ(merged->CGImage()->pixelAt(0, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(merged->CGImage()->pixelAt(50, 50), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(HXME_mergeimages({image, over})->size(), image->size());

  auto down = UIImage::imageWithCGImage(marked(100, 60)->CGImage(), 1, UIImageOrientation::Down);
  auto upright = HXME_fixOrientation(down);
  EXPECT_EQ(upright->imageOrientation(), UIImageOrientation::Up);
  // Half a turn takes (x, y) to (99 - x, 59 - y), so this pixel comes from (9, 9).
  EXPECT_EQ(upright->CGImage()->pixelAt(90, 50), (Pixel{255, 0, 0, 255})) << "turned half round";
  EXPECT_EQ(HXME_fixOrientation(image), image);
}

TEST_F(UIImageHXBlurryBrushTest, PixelColoursAndMosaicLevels) {
  auto image = marked(40, 40);
  auto red = colorAtPixel(*image, CGPointMake(5, 5));
  ASSERT_TRUE(red);
  EXPECT_EQ(red->red, 1);
  // x = 40 lies on the right edge, which is already outside.
  EXPECT_FALSE(colorAtPixel(*image, CGPointMake(40, 5)));
  auto same = HXME_transToMosaicLevel(*image, 0);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->CGImage()->pixels(), HXME_transToMosaicLevel(*image, 1)->CGImage()->pixels()) << "0 counts as 1";
  // Blocks start at 0 and 30, so (25, 25) takes the red of (0, 0) and (35, 35) the green of (30,
  // 30).
  auto blocks = HXME_transToMosaicLevel(*image, 30);
  EXPECT_EQ(blocks->CGImage()->pixelAt(25, 25), (Pixel{255, 0, 0, 255})) << "the block of (0, 0)";
  EXPECT_EQ(blocks->CGImage()->pixelAt(35, 35), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(HXME_transToBlurLevel(*UIImage::imageWithCGImage(CGImage::withPixels(1, 1, {1, 2, 3, 255}), 2), 1), nullptr)
      << "half a point is below 1";
  auto blurred = HXME_transToBlurLevel(*image, 2);
  ASSERT_TRUE(blurred);
  // Column 20 is the first green one. Even at screen scale 1, level 2 gives a box 5 wide, which
  // reaches the red columns to its left.
  const auto edge = blurred->CGImage()->pixelAt(20, 5);
  EXPECT_GT(edge[0], 0);
  EXPECT_GT(edge[1], 0) << "red and green run together at the edge";
}

TEST_F(UIImageHXBlurryBrushTest, TheColourMatrixCapsAndKeepsChannelsInPlace) {
  auto image = UIImage::imageWithCGImage(CGImage::withPixels(2, 1, {100, 20, 200, 255, 200, 0, 0, 255},
                                                             CGImageAlphaInfo::PremultipliedFirst));
  // Four rows of five, one row a result channel, with an offset last. Red 100 doubles to 200, red
  // 200 would be 400 and stops at 255, and blue 200 - 300 stops at 0.
  const float doubleRed[20] = {2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -300, 0, 0, 0, 1, 0};
  auto out = HXImageUtil::hx_imageWithImage(image, doubleRed);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->CGImage()->pixelAt(0, 0), (Pixel{200, 20, 0, 255})) << "blue went below 0";
  EXPECT_EQ(out->CGImage()->pixelAt(1, 0), (Pixel{255, 0, 0, 255})) << "red capped at 255, not swapped";
  EXPECT_EQ(out->CGImage()->alphaInfo(), CGImageAlphaInfo::PremultipliedLast);
  EXPECT_EQ(HXImageUtil::hx_imageWithImage(nullptr, doubleRed), nullptr);
}

TEST_F(UIImageHXBlurryBrushTest, PatternsNeedTheBrushContextAndLieMirroredForTiling) {
  HXPaintBrush brush;  // makes the shared context
  auto image = marked(40, 40);
  auto pattern = HXBB_patternGaussianImageWithSize(*image, CGSizeMake(20, 20), 4, nullptr);
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->size(), CGSizeMake(20, 20));
  // At half size the red quarter covers rows 0 to 9; mirrored, it covers 10 to 19, so row 17 shows
  // what was row 2.
  EXPECT_EQ(pattern->CGImage()->pixelAt(2, 17)[0], 255) << "mirrored top to bottom";
  auto upright = HXBB_patternGaussianImageWithSize(*image, CGSizeMake(20, 20), nullptr);
  EXPECT_EQ(upright->CGImage()->pixelAt(2, 2)[0], 255);
}

}  // namespace
