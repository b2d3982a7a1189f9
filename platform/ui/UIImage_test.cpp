#include "platform/ui/UIImage.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/testing/TempDir.h"

namespace {
std::shared_ptr<CGImage> pixels(int w, int h, uint8_t r) {
  std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = r;
  return CGImage::withPixels(w, h, std::move(rgba));
}

void write(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}
}  // namespace

TEST(UIImage, SizeIsInPointsAndTurnsWithOrientation) {
  auto image = UIImage::imageWithCGImage(pixels(60, 30, 0), 3);
  EXPECT_EQ(image->size(), CGSizeMake(20, 10));
  auto turned = UIImage::imageWithCGImage(pixels(60, 30, 0), 1, UIImageOrientation::Right);
  EXPECT_EQ(turned->size(), CGSizeMake(30, 60));
  EXPECT_EQ(turned->uprightCGImage()->width(), 30);
}

TEST(UIImage, ReadsFilesWithTheirScaleSuffix) {
  TempDir dir;
  auto png = UIImagePNGRepresentation(*UIImage::imageWithCGImage(pixels(40, 20, 200)));
  write(dir.path() + "/icon@2x.png", png);
  write(dir.path() + "/icon.png", png);
  write(dir.path() + "/broken.png", {1, 2, 3});
  auto retina = UIImage::imageWithContentsOfFile(dir.path() + "/icon@2x.png");
  ASSERT_TRUE(retina);
  EXPECT_EQ(retina->scale(), 2);
  EXPECT_EQ(retina->size(), CGSizeMake(20, 10));
  EXPECT_EQ(UIImage::imageWithContentsOfFile(dir.path() + "/icon.png")->scale(), 1);
  EXPECT_FALSE(UIImage::imageWithContentsOfFile(dir.path() + "/broken.png"));
  EXPECT_FALSE(UIImage::imageWithContentsOfFile(dir.path() + "/missing.png"));
}

TEST(UIImage, JpegRepresentationDecodesBack) {
  auto image = UIImage::imageWithCGImage(pixels(8, 8, 255));
  auto jpeg = UIImageJPEGRepresentation(*image, 0.8);
  auto back = UIImage::imageWithData(jpeg);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), CGSizeMake(8, 8));
  EXPECT_NEAR(back->CGImage()->pixelAt(4, 4)[0], 255, 3);
}

TEST(UIImage, AnimatedImagesKeepFramesAndDuration) {
  auto a = UIImage::imageWithCGImage(pixels(2, 2, 0)), b = UIImage::imageWithCGImage(pixels(2, 2, 255));
  auto animated = UIImage::animatedImageWithImages({a, nullptr, b}, 1.5);
  ASSERT_TRUE(animated);
  EXPECT_EQ(animated->images().size(), 2u);
  EXPECT_EQ(animated->duration(), 1.5);
  EXPECT_FALSE(UIImage::animatedImageWithImages({}, 1));
}

TEST(UIImage, AnimatedGifGivesFramesWithTheirDurations) {
  auto image = UIImage::imageWithContentsOfFile("testdata/two-frames.gif");
  ASSERT_TRUE(image);
  ASSERT_EQ(image->images().size(), 2u);
  EXPECT_EQ(image->frameDurations(), (std::vector<double>{0.2, 0.5}));
  EXPECT_DOUBLE_EQ(image->duration(), 0.7);
  EXPECT_EQ(image->images()[0]->CGImage()->pixelAt(0, 0)[0], 255);  // red, then blue
  EXPECT_EQ(image->images()[1]->CGImage()->pixelAt(0, 0)[2], 255);
  EXPECT_EQ(image->size(), CGSizeMake(2, 2));
}
