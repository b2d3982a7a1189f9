#include "platform/graphics/CGImageDestination.h"

#include <gtest/gtest.h>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/TempDir.h"

namespace {
std::shared_ptr<CGImage> noise(int width, int height) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < width * height; ++i)
    pixels.insert(pixels.end(), {uint8_t(i * 37), uint8_t(i * 11), uint8_t(i * 5), 255});
  return CGImage::withPixels(width, height, pixels);
}

size_t written(const std::string& path, const std::string& type, std::optional<CGImageDestinationProperties> props) {
  auto destination = CGImageDestinationCreateWithURL(path, type, 1);
  if (!destination) return 0;
  CGImageDestinationAddImage(*destination, noise(64, 48), props);
  if (!CGImageDestinationFinalize(*destination)) return 0;
  auto bytes = readFileBytes(path);
  return bytes ? bytes->size() : 0;
}
}  // namespace

TEST(CGImageDestination, WritesPNGAndJPEGFilesThatDecode) {
  TempDir dir;
  for (const char* type : {kUTTypePNG, kUTTypeJPEG}) {
    const std::string path = dir.file(std::string("out.") + type);
    ASSERT_GT(written(path, type, std::nullopt), 0u) << type;
    auto decoded = CGImage::decode(*readFileBytes(path), false);
    ASSERT_TRUE(decoded) << type;
    EXPECT_EQ(decoded->frames[0]->width(), 64);
    EXPECT_EQ(decoded->frames[0]->height(), 48);
  }
  EXPECT_FALSE(CGImageDestinationCreateWithURL(dir.file("x.gif"), "com.compuserve.gif", 1));
}

TEST(CGImageDestination, AJPEGWithoutPropertiesTakesTheDefaultQuality) {
  TempDir dir;
  const size_t plain = written(dir.file("a.jpg"), kUTTypeJPEG, std::nullopt);
  const size_t atDefault =
      written(dir.file("b.jpg"), kUTTypeJPEG, CGImageDestinationProperties{kCGImageDestinationDefaultJPEGQuality});
  const size_t low = written(dir.file("c.jpg"), kUTTypeJPEG, CGImageDestinationProperties{0.1});
  EXPECT_EQ(plain, atDefault);
  EXPECT_LT(low, plain);
}

TEST(CGImageDestination, WithoutAnImageNothingIsWritten) {
  TempDir dir;
  auto destination = CGImageDestinationCreateWithURL(dir.file("none.png"), kUTTypePNG, 1);
  ASSERT_TRUE(destination);
  EXPECT_FALSE(CGImageDestinationFinalize(*destination));
  EXPECT_FALSE(readFileBytes(dir.file("none.png")));
}
