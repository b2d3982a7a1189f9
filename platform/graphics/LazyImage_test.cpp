/*
 * Checks LazyImage on pictures with known colours: red on the left, blue on the right, optionally
 * transparent below. They are encoded by libvips, loaded through LazyImage and compared by size
 * string and rounded pixel colour. The colours show which way a picture was turned and whether
 * alpha survived, which sizes alone can't. pngClaimingSize supplies a header with a huge declared
 * size to try the pixel limit.
 */
#include "platform/graphics/LazyImage.h"

#include <string>

#include <gtest/gtest.h>
#include <vips/vips.h>

#include "platform/testing/ClaimedPicture.h"
#include "platform/testing/LimitsScope.h"

namespace {

// A picture made by the image library itself: the left half red, the right half blue, the
// lower half transparent when `alpha`; JPEG (with an orientation tag) or PNG.
std::vector<uint8_t> picture(int width, int height, const char* suffix, int orientation = 1, bool alpha = false) {
  VIPS_INIT("test");
  const int bands = alpha ? 4 : 3;
  std::vector<uint8_t> pixels(size_t(width) * height * bands);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(size_t(y) * width + x) * bands];
      // The halves are pure red and pure blue, so a wrong turn or a mirrored picture shows up in a
      // single pixel.
      p[0] = x < width / 2 ? 255 : 0, p[1] = 0, p[2] = x < width / 2 ? 0 : 255;
      if (alpha) p[3] = y < height / 2 ? 255 : 0;
    }
  // The library takes its own copy, so the image doesn't depend on `pixels`.
  VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR);
  // Raw bytes don't say what their bands mean, so the image is marked as sRGB before it is
  // encoded.
  image->Type = VIPS_INTERPRETATION_sRGB;
  if (orientation != 1) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
  void* buffer = nullptr;
  size_t size = 0;
  EXPECT_EQ(vips_image_write_to_buffer(image, suffix, &buffer, &size, nullptr), 0);
  g_object_unref(image);
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  return out;
}

std::string sizeOf(const std::optional<LazyImage>& image) {
  return image ? std::to_string(image->width()) + "x" + std::to_string(image->height()) : "none";
}

// The pixel's RGBA as "r,g,b,a", each rounded to a multiple of 16 (JPEG is lossy).
std::string colourAt(const LazyImage& image, int64_t x, int64_t y) {
  const auto rgba = image.rgbaPixels();
  const size_t i = size_t((y * image.width() + x) * 4);
  std::string out;
  // Adding 8 before the division rounds to the nearest step: 255 gives 263 / 16 = 16, so full
  // intensity reads as 256, while 0 to 7 read as 0. If the pixels couldn't be read, at() throws.
  for (size_t c = 0; c < 4; ++c) out += (c ? "," : "") + std::to_string((rgba.at(i + c) + 8) / 16 * 16);
  return out;
}

TEST(LazyImage, TheHeaderIsReadWithoutItsPixels) {
  const auto header = LazyImage::readHeader(picture(8, 6, ".jpg", 6));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->width, 8);
  EXPECT_EQ(header->height, 6);
  EXPECT_EQ(header->orientation, 6);
  EXPECT_FALSE(header->hasAlpha);
  EXPECT_TRUE(LazyImage::readHeader(picture(4, 4, ".png", 1, true))->hasAlpha);
  // A header claiming ten billion pixels is still only a header.
  EXPECT_EQ(LazyImage::readHeader(pngClaimingSize(100000, 100000))->width, 100000);
  EXPECT_FALSE(LazyImage::readHeader({'n', 'o', 'p', 'e'}));
  EXPECT_FALSE(LazyImage::readHeader({}));
}

TEST(LazyImage, PicturesAreBoundedByTheirHeaderAndThumbnailsNeverEnlarge) {
  const auto claimed = pngClaimingSize(100000, 100000);
  EXPECT_EQ(sizeOf(LazyImage::withData(claimed)), "none");
  EXPECT_EQ(sizeOf(LazyImage::thumbnailWithData(claimed, 100)), "none");
  ResourceLimits limits;
  // The limit is set to exactly the claimed ten billion pixels and the check includes its bound,
  // so the same bytes now open. No pixel is decoded for it.
  limits.picturePixels = int64_t{100000} * 100000;
  LimitsScope scope(limits);
  EXPECT_EQ(sizeOf(LazyImage::withData(claimed)), "100000x100000");

  const auto jpeg = picture(80, 60, ".jpg", 6);
  // The width applies to the stored pixels: with tag 6 the result is 40 x 30, not a turned 30 x
  // 40.
  EXPECT_EQ(sizeOf(LazyImage::thumbnailWithData(jpeg, 40)), "40x30");
  EXPECT_EQ(sizeOf(LazyImage::thumbnailWithData(jpeg, 400)), "80x60");
  EXPECT_EQ(LazyImage::thumbnailWithData(jpeg, 40)->orientation(), 6) << "the tag is kept, not applied";
  EXPECT_EQ(sizeOf(LazyImage::withData({'n', 'o'})), "none");
}

TEST(LazyImage, UprightScaledTurnedAndCut) {
  const auto image = LazyImage::withData(picture(80, 60, ".jpg", 6));
  ASSERT_TRUE(image);
  const auto up = image->upright();
  // Tag 6 asks for a quarter turn clockwise, which swaps the sides and brings the stored left edge
  // to the top. Stored columns 0 to 39 become rows 0 to 39, so row 10 is red.
  EXPECT_EQ(sizeOf(up), "60x80");
  EXPECT_EQ(up.orientation(), 1);
  EXPECT_EQ(colourAt(up, 30, 10), "256,0,0,256") << "the red left half is on top once turned right";
  // Still the file's decode: the scale reads the file at the smaller size, turned as well.
  const auto small = up.scaled(15, 20);
  EXPECT_EQ(sizeOf(small), "15x20");
  EXPECT_EQ(colourAt(*small, 7, 2), "256,0,0,256");
  // `small` no longer has the file's bytes, so this goes through the resize branch, with a
  // different factor on each axis.
  EXPECT_EQ(sizeOf(small->scaled(7, 9)), "7x9");
  EXPECT_EQ(sizeOf(up.scaled(60, 80)), "60x80");
  EXPECT_EQ(sizeOf(small->rotated(1)), "20x15");
  EXPECT_EQ(sizeOf(small->rotated(2)), "15x20");
  EXPECT_EQ(sizeOf(small->rotated(0)), "none");
  EXPECT_EQ(sizeOf(small->cropped(0, 0, 5, 4)), "5x4");
  // Columns 10 to 19 run past the width of 15, so there is no partial cut.
  EXPECT_EQ(sizeOf(small->cropped(10, 0, 10, 4)), "none");
}

TEST(LazyImage, EncodersKeepOrFlattenTheAlpha) {
  const auto image = LazyImage::withData(picture(8, 8, ".png", 1, true));
  ASSERT_TRUE(image);
  // Row 7 is in the transparent half; its red is kept under an alpha of 0, and the PNG round trip
  // must keep it too.
  EXPECT_EQ(colourAt(*image, 0, 7), "256,0,0,0");
  const auto png = LazyImage::withData(*image->pngData());
  EXPECT_EQ(colourAt(*png, 0, 7), "256,0,0,0");
  const auto jpeg = LazyImage::withData(*image->jpegData(1));
  EXPECT_FALSE(jpeg->hasAlpha());
  EXPECT_EQ(colourAt(*jpeg, 0, 7), "256,256,256,256") << "transparent parts turn white";
  // Quality 0 is encoded as 1 and quality 1 as 100, so the sizes must differ.
  EXPECT_LT(image->jpegData(0)->size(), image->jpegData(1)->size());
}

}  // namespace
