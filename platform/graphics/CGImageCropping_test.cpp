#include "platform/graphics/CGImageCropping.h"

#include <gtest/gtest.h>

namespace {
// 4x3 pixels whose red channel is x*10 + y and green 7.
std::shared_ptr<CGImage> grid() {
  std::vector<uint8_t> px;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) px.insert(px.end(), {uint8_t(x * 10 + y), 7, 0, 255});
  return CGImage::withPixels(4, 3, px);
}

TEST(CGImageCroppingTest, CutsThePartInsideTheRectBackToTheEdges) {
  struct Case {
    CGRect rect;
    int w, h, firstRed;
  } cases[] = {
      {CGRectMake(1, 1, 2, 2), 2, 2, 11},
      {CGRectMake(2, 0, 10, 10), 2, 3, 20},      // cut back to the right and bottom edges
      {CGRectMake(-1, -1, 2, 2), 1, 1, 0},       // and to the left and top
      {CGRectMake(3, 2, -2, -1), 2, 1, 11},      // negative sizes are standardised
      {CGRectMake(0.5, 0.5, 1, 1), 2, 2, 0},     // fractions widen to whole pixels
  };
  for (const auto& c : cases) {
    auto out = CGImageCreateWithImageInRect(*grid(), c.rect);
    ASSERT_TRUE(out) << c.rect.origin.x << "," << c.rect.origin.y;
    EXPECT_EQ(out->width(), c.w);
    EXPECT_EQ(out->height(), c.h);
    EXPECT_EQ(out->pixelAt(0, 0)[0], c.firstRed);
    EXPECT_EQ(out->pixelAt(0, 0)[1], 7);
  }
}

TEST(CGImageCroppingTest, NothingInsideGivesNoImage) {
  EXPECT_FALSE(CGImageCreateWithImageInRect(*grid(), CGRectMake(4, 0, 2, 2)));
  EXPECT_FALSE(CGImageCreateWithImageInRect(*grid(), CGRectMake(0, 0, 0, 3)));
  EXPECT_FALSE(CGImageCreateWithImageInRect(*grid(), CGRectNull));
}
}  // namespace
