#include "platform/graphics/CGImageScaling.h"

#include <gtest/gtest.h>

TEST(CGImageScaling, ScaledGivesExactlyTheSizeEitherWay) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 40 * 30; ++i) pixels.insert(pixels.end(), {200, 40, 10, 255});
  auto image = CGImage::withPixels(40, 30, pixels);
  const std::pair<int, int> sizes[] = {{13, 7}, {80, 60}, {40, 30}, {1, 1}, {99, 3}};
  for (auto [w, h] : sizes) {
    auto out = CGImageCreateScaled(*image, w, h);
    ASSERT_TRUE(out) << w << "x" << h;
    EXPECT_EQ(out->width(), w);
    EXPECT_EQ(out->height(), h);
    EXPECT_EQ(out->pixelAt(w / 2, h / 2), (std::array<uint8_t, 4>{200, 40, 10, 255})) << w << "x" << h;
  }
  EXPECT_FALSE(CGImageCreateScaled(*image, 0, 10));
}

TEST(CGImageScaling, ScaledKeepsClearPixelsFromBleeding) {
  // Left half opaque green, right half clear red: no red may show in the green half.
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) pixels.insert(pixels.end(), x < 8 ? std::initializer_list<uint8_t>{0, 255, 0, 255}
                                                                  : std::initializer_list<uint8_t>{255, 0, 0, 0});
  auto out = CGImageCreateScaled(*CGImage::withPixels(16, 8, pixels), 8, 4);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixelAt(3, 2)[0], 0);  // at the edge: part clear, never red
  EXPECT_EQ(out->pixelAt(0, 2), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(out->pixelAt(7, 2)[3], 0);
}
