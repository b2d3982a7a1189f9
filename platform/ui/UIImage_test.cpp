/*
 * Checks images from several sides: size in points, reading and encoding files, animation frames,
 * orientation numbers, lookup by name in the main bundle and drawing into the current context. The
 * tests build small plain images with pixels() and put the files they need in a temporary
 * directory with write(). The GIF test instead reads a file by a relative path, so it depends on
 * the working directory.
 */
#include "platform/ui/UIImage.h"

#include <fstream>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/CGContext.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIGraphics.h"

namespace {
// All bytes start at 255 and only red is overwritten, so green, blue and alpha stay full: r = 255
// gives opaque white, r = 0 opaque cyan.
std::shared_ptr<CGImage> pixels(int w, int h, uint8_t r) {
  std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = r;
  return CGImage::withPixels(w, h, std::move(rgba));
}

void write(const std::string& path, const std::vector<uint8_t>& data) {
  // The temporary stream closes at the end of the statement, so the data is flushed before a test
  // reads the file.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}
}  // namespace

TEST(UIImage, SizeIsInPointsAndTurnsWithOrientation) {
  // 60 by 30 pixels at scale 3 make 20 by 10 points.
  auto image = UIImage::imageWithCGImage(pixels(60, 30, 0), 3);
  EXPECT_EQ(image->size(), CGSizeMake(20, 10));
  // A quarter turn swaps the sides, in the size and in the upright pixels alike: 60 by 30 becomes
  // 30 by 60.
  auto turned = UIImage::imageWithCGImage(pixels(60, 30, 0), 1, UIImageOrientation::Right);
  EXPECT_EQ(turned->size(), CGSizeMake(30, 60));
  EXPECT_EQ(turned->uprightCGImage()->width(), 30);
}

TEST(UIImage, ReadsFilesWithTheirScaleSuffix) {
  TempDir dir;
  // The same 40 by 20 pixels go under both names, so the differing scales can come only from the
  // @2x suffix.
  auto png = UIImagePNGRepresentation(*UIImage::imageWithCGImage(pixels(40, 20, 200)));
  write(dir.path() + "/icon@2x.png", png);
  write(dir.path() + "/icon.png", png);
  write(dir.path() + "/broken.png", {1, 2, 3});
  auto retina = UIImage::imageWithContentsOfFile(dir.path() + "/icon@2x.png");
  ASSERT_TRUE(retina);
  EXPECT_EQ(retina->scale(), 2);
  EXPECT_EQ(retina->size(), CGSizeMake(20, 10));
  EXPECT_EQ(UIImage::imageWithContentsOfFile(dir.path() + "/icon.png")->scale(), 1);
  // Bytes that don't decode and a path without a file both give null.
  EXPECT_FALSE(UIImage::imageWithContentsOfFile(dir.path() + "/broken.png"));
  EXPECT_FALSE(UIImage::imageWithContentsOfFile(dir.path() + "/missing.png"));
}

TEST(UIImage, JpegRepresentationDecodesBack) {
  auto image = UIImage::imageWithCGImage(pixels(8, 8, 255));
  auto jpeg = UIImageJPEGRepresentation(*image, 0.8);
  auto back = UIImage::imageWithData(jpeg);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), CGSizeMake(8, 8));
  // JPEG is lossy, so red may differ by up to 3.
  EXPECT_NEAR(back->CGImage()->pixelAt(4, 4)[0], 255, 3);
}

TEST(UIImage, AnimatedImagesKeepFramesAndDuration) {
  auto a = UIImage::imageWithCGImage(pixels(2, 2, 0)), b = UIImage::imageWithCGImage(pixels(2, 2, 255));
  // The null frame is dropped, which leaves two; 1.5 is the duration of the whole round.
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
  // The total is the sum of the frame durations, 0.2 + 0.5, compared with room for rounding.
  EXPECT_DOUBLE_EQ(image->duration(), 0.7);
  EXPECT_EQ(image->images()[0]->CGImage()->pixelAt(0, 0)[0], 255);  // red, then blue
  EXPECT_EQ(image->images()[1]->CGImage()->pixelAt(0, 0)[2], 255);
  EXPECT_EQ(image->size(), CGSizeMake(2, 2));
}

TEST(UIImage, OneMappingBetweenOrientationsAndTheExifNumbering) {
  const std::pair<int, UIImageOrientation> table[] = {
      {1, UIImageOrientation::Up},           {2, UIImageOrientation::UpMirrored},   {3, UIImageOrientation::Down},
      {4, UIImageOrientation::DownMirrored}, {5, UIImageOrientation::LeftMirrored}, {6, UIImageOrientation::Right},
      {7, UIImageOrientation::RightMirrored}, {8, UIImageOrientation::Left}};
  // Each pair is checked both ways, so the two functions must be inverses over 1 to 8.
  for (const auto& [exif, orientation] : table) {
    EXPECT_EQ(UIImageOrientationFromEXIF(exif), orientation) << exif;
    EXPECT_EQ(UIImageOrientationToEXIF(orientation), exif) << exif;
  }
  // Numbers just outside 1 to 8 fall back to Up.
  EXPECT_EQ(UIImageOrientationFromEXIF(0), UIImageOrientation::Up);
  EXPECT_EQ(UIImageOrientationFromEXIF(9), UIImageOrientation::Up);
}

TEST(UIImage, ImageNamedFindsTheAppsImageLargestScaleFirst) {
  TempDir dir;
  write(dir.file("icon@2x.png"), pixels(4, 4, 1)->pngData());
  write(dir.file("icon.png"), pixels(2, 2, 1)->pngData());
  write(dir.file("photo.jpg"), pixels(3, 3, 1)->jpegData(0.9));
  const auto before = NSBundle::mainBundle().bundlePath();
  NSBundle::mainBundle().setBundle(dir.path(), nlohmann::json::object());
  auto icon = UIImage::imageNamed("icon");
  auto photo = UIImage::imageNamed("photo.jpg");
  auto missing = UIImage::imageNamed("nothing");
  // The main bundle is shared by the process, so its path is put back before the first ASSERT: a
  // failing one returns at once and would leave later tests with the temporary directory.
  NSBundle::mainBundle().setBundle(before, nlohmann::json::object());
  ASSERT_NE(icon, nullptr);
  // Both icon files exist, so scale 2 shows that the @2x file was taken before the plain one.
  EXPECT_DOUBLE_EQ(icon->scale(), 2);
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->CGImage()->width(), 3);
  EXPECT_EQ(missing, nullptr);
}

TEST(UIImage, DrawInRectDrawsIntoTheCurrentContextOnly) {
  auto image = UIImage::imageWithCGImage(pixels(2, 2, 255));
  // At scale 1 points and pixels match. The two draws aim at opposite corners, so an empty pixel
  // at (0, 0) proves the first had no effect and a white one at (3, 3) proves the second did.
  CGContext context({4, 4}, 1);
  image->drawInRect(CGRectMake(0, 0, 2, 2));  // no current context: nothing happens
  UIGraphicsPushContext(context);
  image->drawInRect(CGRectMake(2, 2, 2, 2));
  UIGraphicsPopContext();
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  auto out = context.makeImage();
  EXPECT_EQ(out->pixelAt(0, 0)[3], 0);
  EXPECT_EQ(out->pixelAt(3, 3), (std::array<uint8_t, 4>{255, 255, 255, 255}));
}
