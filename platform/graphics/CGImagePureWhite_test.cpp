// The white test: which part each position type looks at, and what counts as white.
#include "platform/graphics/CGImagePureWhite.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/CGImage.h"

namespace {
// A white 30x30 picture with one pixel of another colour.
std::shared_ptr<CGImage> whiteWithDot(int x, int y, std::array<uint8_t, 4> rgba) {
  std::vector<uint8_t> pixels(30 * 30 * 4, 255);
  std::copy(rgba.begin(), rgba.end(), pixels.begin() + (y * 30 + x) * 4);
  return CGImage::withPixels(30, 30, std::move(pixels));
}

TEST(CGImagePureWhiteTest, EachPositionTypeLooksAtItsPart) {
  const std::array<uint8_t, 4> red{255, 0, 0, 255};
  struct Case {
    int x, y;
    bool top, bottom, center, whole;
  };
  const Case cases[] = {
      {15, 2, false, true, true, false},   // near the top, centred
      {15, 28, true, false, true, false},  // near the bottom
      {15, 15, true, true, false, false},  // the middle
      {1, 15, true, true, true, false},    // the middle rows, but at the left edge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    auto image = whiteWithDot(c.x, c.y, red);
    EXPECT_EQ(checkImageIsPureWhite(*image, CGImageWhiteRegionTop), c.top);
    EXPECT_EQ(checkImageIsPureWhite(*image, CGImageWhiteRegionBottom), c.bottom);
    EXPECT_EQ(checkImageIsPureWhite(*image, CGImageWhiteRegionCenter), c.center);
    EXPECT_EQ(checkImageIsPureWhite(*image, CGImageWhiteRegionWhole), c.whole);
    EXPECT_EQ(checkImageIsPureWhite(*image, 7), c.whole);  // any other type: the whole picture
    EXPECT_EQ(checkImageIsPureWhite(*image), c.whole);
  }
}

TEST(CGImagePureWhiteTest, TransparencyAndFaintSmoothingCountAsWhite) {
  struct Case {
    std::array<uint8_t, 4> rgba;
    bool white;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, true},          // nothing drawn
      {{251, 252, 250, 255}, true},  // an edge of smoothing
      {{249, 255, 255, 255}, false},
      {{0, 0, 0, 4}, true},          // black at almost no opacity
      {{0, 0, 0, 8}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.rgba[0]) << " " << int(c.rgba[3]));
    EXPECT_EQ(checkImageIsPureWhite(*whiteWithDot(15, 15, c.rgba)), c.white);
  }
}

TEST(CGImagePureWhiteTest, TinyPicturesAreTestedWhole) {
  auto one = CGImage::withPixels(1, 1, {0, 0, 255, 255});
  ASSERT_TRUE(one);
  for (int64_t type = 0; type <= 3; ++type) EXPECT_FALSE(checkImageIsPureWhite(*one, type)) << type;
}
}  // namespace
