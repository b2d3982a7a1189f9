#include "platform/graphics/CGImageSource.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include "platform/graphics/CGImageDestination.h"
#include "platform/graphics/UTCoreTypes.h"

namespace {

// A JPEG made by the image library itself, with an EXIF orientation.
std::vector<uint8_t> jpegWithOrientation(int width, int height, int orientation) {
  VIPS_INIT("test");
  VipsImage* black = nullptr;
  VipsImage* copy = nullptr;
  EXPECT_EQ(vips_black(&black, width, height, "bands", 3, nullptr), 0);
  EXPECT_EQ(vips_copy(black, &copy, nullptr), 0);
  vips_image_set_int(copy, VIPS_META_ORIENTATION, orientation);
  void* buffer = nullptr;
  size_t size = 0;
  EXPECT_EQ(vips_jpegsave_buffer(copy, &buffer, &size, nullptr), 0);
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  g_object_unref(copy);
  g_object_unref(black);
  return out;
}

TEST(CGImageSource, AJpegHasOneFrameItsSizeAndItsOrientation) {
  auto source = CGImageSourceCreateWithData(jpegWithOrientation(8, 6, 6));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->type(), kUTTypeJPEG);
  ASSERT_EQ(source->count(), 1u);
  auto p = source->propertiesAtIndex(0);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->orientation, 6);
  EXPECT_EQ(p->pixelWidth, 8);
  EXPECT_FALSE(p->hasAlpha);
  EXPECT_FALSE(p->gifDelayTime);
  auto image = source->createImageAtIndex(0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 8) << "the pixels as stored, not turned";
  EXPECT_EQ(image->alphaInfo(), CGImageAlphaInfo::NoneSkipLast);
  EXPECT_EQ(source->createImageAtIndex(1), nullptr);
  EXPECT_FALSE(source->propertiesAtIndex(1));
}

TEST(CGImageSource, GifFramesHaveTheirStoredAndReadDelays) {
  auto data = std::make_shared<std::vector<uint8_t>>();
  auto gif = CGImageDestinationCreateWithData(data, kUTTypeGIF, 3);
  const double delays[] = {0, 0.05, 0.3};
  for (int i = 0; i < 3; ++i) {
    auto frame = CGImage::withPixels(2, 2, std::vector<uint8_t>(16, uint8_t(60 * i + 40)));
    CGImageDestinationProperties p;
    p.gifDelayTime = delays[i];
    CGImageDestinationAddImage(*gif, frame, p);
  }
  ASSERT_TRUE(CGImageDestinationFinalize(*gif));
  auto source = CGImageSourceCreateWithData(*data);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->type(), kUTTypeGIF);
  ASSERT_EQ(source->count(), 3u);
  EXPECT_DOUBLE_EQ(*source->propertiesAtIndex(0)->gifUnclampedDelayTime, 0);
  EXPECT_DOUBLE_EQ(*source->propertiesAtIndex(0)->gifDelayTime, 0.1) << "no delay reads as a tenth";
  EXPECT_DOUBLE_EQ(*source->propertiesAtIndex(1)->gifDelayTime, 0.05);
  EXPECT_DOUBLE_EQ(*source->propertiesAtIndex(2)->gifDelayTime, 0.3);
  EXPECT_EQ(source->createAllImages().size(), 3u);
  auto last = source->createImageAtIndex(2);
  ASSERT_NE(last, nullptr);
  EXPECT_NEAR(last->pixelAt(1, 1)[0], 160, 8);
}

TEST(CGImageSource, BytesThatAreNoPictureGiveNoSource) {
  NSError error;
  EXPECT_EQ(CGImageSourceCreateWithData({}, &error), nullptr);
  EXPECT_EQ(CGImageSourceCreateWithData({'n', 'o', 'p', 'e', 0, 1, 2, 3}, &error), nullptr);
  EXPECT_FALSE(error.domain.empty());
}

}  // namespace
