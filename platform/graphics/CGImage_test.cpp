#include "platform/graphics/CGImage.h"

#include <gtest/gtest.h>

namespace {
// 2x1: a red pixel and a half-transparent blue one.
std::shared_ptr<CGImage> sample() { return CGImage::withPixels(2, 1, {255, 0, 0, 255, 0, 0, 255, 128}); }
}  // namespace

TEST(CGImage, PngRoundTripKeepsPixels) {
  auto png = sample()->pngData();
  ASSERT_FALSE(png.empty());
  auto decoded = CGImage::decode(png, false);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->frames.size(), 1u);
  EXPECT_EQ(decoded->frames[0]->pixels(), sample()->pixels());
  EXPECT_EQ(decoded->exifOrientation, 1);
}

TEST(CGImage, JpegIsOpaqueAndDecodes) {
  auto jpeg = sample()->jpegData(0.9);
  ASSERT_GT(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  auto decoded = CGImage::decode(jpeg, false);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->frames[0]->pixelAt(0, 0)[3], 255);
}

TEST(CGImage, BadDataIsAnError) {
  NSError error;
  EXPECT_FALSE(CGImage::decode({1, 2, 3, 4}, false, &error));
  EXPECT_FALSE(error.localizedDescription().empty());
  EXPECT_FALSE(CGImage::withPixels(2, 2, {0, 0, 0, 0}));
}

TEST(CGImage, UprightTurnsByOrientation) {
  auto image = sample();
  auto turned = image->upright(6);  // stored rotated: shown turned a quarter clockwise
  EXPECT_EQ(turned->width(), 1);
  EXPECT_EQ(turned->height(), 2);
  EXPECT_EQ(turned->pixelAt(0, 0)[0], 255);
  auto mirrored = image->upright(2);
  EXPECT_EQ(mirrored->pixelAt(0, 0)[2], 255);
}

TEST(CGImage, ScaledGivesExactlyTheSizeEitherWay) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 40 * 30; ++i) pixels.insert(pixels.end(), {200, 40, 10, 255});
  auto image = CGImage::withPixels(40, 30, pixels);
  const std::pair<int, int> sizes[] = {{13, 7}, {80, 60}, {40, 30}, {1, 1}, {99, 3}};
  for (auto [w, h] : sizes) {
    auto out = image->scaled(w, h);
    ASSERT_TRUE(out) << w << "x" << h;
    EXPECT_EQ(out->width(), w);
    EXPECT_EQ(out->height(), h);
    EXPECT_EQ(out->pixelAt(w / 2, h / 2), (std::array<uint8_t, 4>{200, 40, 10, 255})) << w << "x" << h;
  }
  EXPECT_FALSE(image->scaled(0, 10));
}

TEST(CGImage, ScaledKeepsClearPixelsFromBleeding) {
  // Left half opaque green, right half clear red: no red may show in the green half.
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) pixels.insert(pixels.end(), x < 8 ? std::initializer_list<uint8_t>{0, 255, 0, 255}
                                                                  : std::initializer_list<uint8_t>{255, 0, 0, 0});
  auto out = CGImage::withPixels(16, 8, pixels)->scaled(8, 4);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixelAt(3, 2)[0], 0);  // at the edge: part clear, never red
  EXPECT_EQ(out->pixelAt(0, 2), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(out->pixelAt(7, 2)[3], 0);
}
