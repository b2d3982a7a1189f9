#include "editor/photo/common/HXDecodeCGImage.h"

#include <gtest/gtest.h>

#include "editor/photo/common/NSDataCompressDecodedImage.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {

using RGBA = std::array<uint8_t, 4>;

// A white picture with one red pixel at its top-left corner.
std::shared_ptr<CGImage> redCorner(int w, int h) {
  std::vector<uint8_t> pixels(size_t(w) * h * 4, 255);
  pixels[1] = pixels[2] = 0;
  return CGImage::withPixels(w, h, std::move(pixels));
}

// Where the one red pixel is, counted from the top left.
std::pair<int, int> redAt(const CGImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelAt(x, y)[1] < 128) return {x, y};
  return {-1, -1};
}

TEST(HXDecodeCGImage, EachOrientationDrawsTheCornerUpright) {
  // Orientation -> size and where the stored top-left corner shows.
  struct Case {
    uint64_t orientation;
    int w, h;
    std::pair<int, int> red;
  };
  const Case cases[] = {{0, 4, 3, {0, 0}}, {1, 4, 3, {3, 2}}, {2, 3, 4, {0, 3}}, {3, 3, 4, {2, 0}},
                        {4, 4, 3, {3, 0}}, {5, 4, 3, {0, 2}}, {6, 3, 4, {0, 0}}, {7, 3, 4, {2, 3}},
                        {9, 4, 3, {0, 0}}};
  for (const auto& c : cases) {
    auto out = HXDecodeCGImage(redCorner(4, 3), 1, c.orientation, 0, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width(), c.w) << c.orientation;
    EXPECT_EQ(out->height(), c.h) << c.orientation;
    EXPECT_EQ(redAt(*out), c.red) << "orientation " << c.orientation;
  }
}

TEST(HXDecodeCGImage, TheBitmapLayoutFollowsTheAlpha) {
  auto opaque = HXDecodeCGImage(CGImage::withPixels(1, 1, {9, 9, 9, 255}, CGImageAlphaInfo::NoneSkipLast), 1, 0, 0, 0);
  EXPECT_EQ(opaque->alphaInfo(), CGImageAlphaInfo::NoneSkipFirst);
  auto clear = HXDecodedCGImage(CGImage::withPixels(1, 1, {9, 9, 9, 0}));
  EXPECT_EQ(clear->alphaInfo(), CGImageAlphaInfo::PremultipliedFirst);
  EXPECT_EQ(clear->pixelAt(0, 0)[3], 0);
  EXPECT_EQ(HXDecodedCGImage(nullptr), nullptr);
}

TEST(HXDecodeCGImage, ATargetSizeFitsOrFills) {
  auto large = CGImage::withPixels(4000, 3000, std::vector<uint8_t>(size_t(4000) * 3000 * 4, 200));
  for (uint64_t mode : {0, 1}) {
    auto fit = HXDecodeCGImage(large, mode, 0, 400, 400);
    EXPECT_EQ(std::make_pair(fit->width(), fit->height()), std::make_pair(400, 300)) << "mode " << mode;
  }
  auto fill = HXDecodeCGImage(large, 2, 0, 400, 400);
  EXPECT_EQ(std::make_pair(fill->width(), fill->height()), std::make_pair(533, 400));
  auto sideways = HXDecodeCGImage(large, 1, 3, 0, 0);
  EXPECT_EQ(std::make_pair(sideways->width(), sideways->height()), std::make_pair(3000, 4000));
}

TEST(HXDecodeCGImage, PicturesDecodeWithTheirScaleAndOrientationUnlessAnimated) {
  auto still = UIImage::imageWithCGImage(redCorner(4, 3), 2, UIImageOrientation::Right);
  auto decoded = HXDecodedImage(still);
  EXPECT_NE(decoded, still);
  EXPECT_DOUBLE_EQ(decoded->scale(), 2);
  EXPECT_EQ(decoded->imageOrientation(), UIImageOrientation::Right);
  EXPECT_EQ(decoded->CGImage()->width(), 4) << "the pixels as stored";
  auto animated = UIImage::animatedImageWithImages({still, still}, 1);
  EXPECT_EQ(HXDecodedCGImageFromImage(animated), nullptr);
  EXPECT_EQ(HXDecodedImage(animated), animated);
  EXPECT_EQ(HXDecodedImage(nullptr), nullptr);
}

// The same 4 x 3 pixels as a JPEG whose EXIF orientation is 6 (turn right to show).
std::vector<uint8_t> jpegWithOrientation6() { return VNTestMedia::jpegOfPixels(redCorner(4, 3)->pixels(), 4, 3, 6); }

TEST(HXDecodeCGImage, EncodedBytesDecodeUprightAtTheScreensScale) {
  auto image = dataDecodedImageWithSize(jpegWithOrientation6(), CGSizeZero, 1);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->imageOrientation(), UIImageOrientation::Up);
  EXPECT_DOUBLE_EQ(image->scale(), UIScreen::mainScreen().scale());
  EXPECT_EQ(image->CGImage()->width(), 3);
  EXPECT_EQ(image->CGImage()->height(), 4);
  EXPECT_EQ(redAt(*image->CGImage()), std::make_pair(2, 0));
  EXPECT_EQ(dataDecodedImageWithSize({1, 2, 3}, CGSizeZero, 1), nullptr);
  EXPECT_EQ(dataDecodedImageWithSize({}, CGSizeZero, 1), nullptr);
}

}  // namespace
