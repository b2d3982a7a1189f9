#include "platform/graphics/CGImage.h"

#include <gtest/gtest.h>

#include "platform/testing/ClaimedPicture.h"
#include "platform/testing/LimitsScope.h"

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

TEST(CGImage, PicturesWithMorePixelsThanAllowedAreRefusedFromTheirHeader) {
  ResourceLimits limits;
  limits.picturePixels = 100;
  LimitsScope scope(limits);
  NSError error;
  EXPECT_FALSE(CGImage::decode(pngClaimingSize(100000, 100000), true, &error));
  EXPECT_EQ(error.localizedDescription(), "image too large");
  EXPECT_FALSE(CGImage::decode(CGImage::withPixels(11, 10, std::vector<uint8_t>(440, 9))->pngData(), false));
  EXPECT_TRUE(CGImage::decode(CGImage::withPixels(10, 10, std::vector<uint8_t>(400, 9))->pngData(), false));
}
