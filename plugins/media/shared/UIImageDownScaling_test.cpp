/*
 * Checks the shrinking rule on synthetic pictures, first on decoded images and then on encoded
 * bytes carrying an EXIF orientation. Sizes are compared in pixels, and object identity tells an
 * untouched image from one redrawn at the same size. The last test covers orientation and the null
 * and empty answers.
 */
#include "plugins/media/shared/UIImageDownScaling.h"

#include <gtest/gtest.h>

#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"

namespace {
std::shared_ptr<UIImage> photo(int width, int height, double scale = 1,
                               UIImageOrientation orientation = UIImageOrientation::Up) {
  // The cast comes first so that the product is computed in size_t, not int.
  std::vector<uint8_t> pixels(size_t(width) * height * 4, 255);
  // Changes the first byte of every seventh pixel; the step of 28 wraps at 256, so the values vary
  // across the picture.
  for (size_t i = 0; i < pixels.size(); i += 4 * 7) pixels[i] = uint8_t(i);  // some detail for the encoder
  return UIImage::imageWithCGImage(CGImage::withPixels(width, height, std::move(pixels)), scale, orientation);
}

// Reads the bitmap, not size(), so the result is in pixels whatever the image's scale.
std::pair<int, int> pixels(const std::shared_ptr<UIImage>& image) {
  return {image->CGImage()->width(), image->CGImage()->height()};
}
}  // namespace

TEST(UIImageDownScaling, TheShorterSideBecomes1080WhenBothReachIt) {
  struct Case {
    int width, height;
    double scale;
    std::pair<int, int> out;
  };
  const Case cases[] = {
      {4000, 3000, 1, {1440, 1080}}, {3000, 4000, 1, {1080, 1440}}, {1080, 1080, 1, {1080, 1080}},
      {3000, 1000, 1, {3000, 1000}},  // the height is below 1080: not redrawn
      {4000, 3000, 2, {1440, 1080}},  // 2000 x 1500 points
      {2000, 2000, 2, {2000, 2000}},  // 1000 x 1000 points: not redrawn
  };
  for (const auto& c : cases) {
    auto in = photo(c.width, c.height, c.scale);
    auto out = imageWithOriginalImage(in);
    ASSERT_TRUE(out) << c.width << "x" << c.height;
    EXPECT_EQ(pixels(out), c.out) << c.width << "x" << c.height << "@" << c.scale;
    // A 1080 x 1080 photo meets the rule and is redrawn at its own size, so comparing sizes alone
    // would miss it.
    const bool redrawn = c.out != std::pair<int, int>{c.width, c.height} || (c.width == 1080 && c.height == 1080);
    // An image below the limit must come back as the very same object, not a copy.
    EXPECT_EQ(out != in, redrawn) << c.width << "x" << c.height;
    if (redrawn) {
      EXPECT_EQ(out->scale(), 1);
    }
  }
}

TEST(UIImageDownScaling, JPEGAtAQualityDecodesAtTheRuleSize) {
  // The second picture is too low to be redrawn but is still encoded, so it must come out at its
  // full 3000 x 1000.
  for (auto [w, h, outW, outH] : {std::tuple{4000, 3000, 1440, 1080}, std::tuple{3000, 1000, 3000, 1000}}) {
    auto data = dataWithOriginalImage(photo(w, h), 0.5);
    ASSERT_GT(data.size(), 2u);
    // FF D8 is the marker that starts a JPEG stream.
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[1], 0xD8);
    auto decoded = UIImage::imageWithData(data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(pixels(decoded), (std::pair<int, int>{outW, outH}));
    auto image = imageWithOriginalImage(photo(w, h), 0.5);
    ASSERT_TRUE(image);
    EXPECT_EQ(pixels(image), (std::pair<int, int>{outW, outH}));
  }
  // Shows that the quality reaches the encoder: the same picture must take fewer bytes at 0.1 than
  // at 0.9.
  EXPECT_LT(dataWithOriginalImage(photo(1200, 1200), 0.1).size(), dataWithOriginalImage(photo(1200, 1200), 0.9).size());
}

TEST(UIImageDownScaling, EncodedPhotosAreRedrawnByTheSameRuleAndComeUpright) {
  struct Case {
    int width, height, orientation;
    // The expected size is that of the upright picture: 1200 x 1600 with orientation 8 shows as
    // 1600 x 1200 and shrinks to 1440 x 1080, while 800 x 600 with orientation 6 is turned to 600
    // x 800 but not shrunk.
    std::pair<int, int> out;
  };
  // EXIF 6 and 8 store a picture on its side; 3 turns it upside down.
  const Case cases[] = {{2000, 1500, 1, {1440, 1080}}, {3000, 2000, 6, {1080, 1620}}, {2400, 1200, 3, {2160, 1080}},
                        {1200, 1600, 8, {1440, 1080}}, {1080, 1500, 1, {1080, 1500}}, {800, 600, 6, {600, 800}}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> grey(size_t(c.width) * c.height * 4, 90);
    auto tagged = VNTestMedia::jpegOfPixels(grey, c.width, c.height, c.orientation);
    auto data = dataWithOriginalData(tagged, 0.5);
    auto decoded = UIImage::imageWithData(data);
    ASSERT_TRUE(decoded) << c.width << "x" << c.height;
    EXPECT_EQ(pixels(decoded), c.out) << c.width << "x" << c.height << " orientation " << c.orientation;
    EXPECT_EQ(decoded->imageOrientation(), UIImageOrientation::Up) << "written upright, untagged";
    // Takes the same bytes through the other route, decoding fully and then redrawing; both routes
    // must agree on the size.
    auto drawn = UIImage::imageWithData(dataWithOriginalImage(UIImage::imageWithData(tagged), 0.5));
    EXPECT_EQ(pixels(decoded), pixels(drawn)) << "as the decoded picture is redrawn";
  }
  EXPECT_TRUE(dataWithOriginalData({1, 2, 3}, 0.5).empty());
  EXPECT_TRUE(dataWithOriginalData({}, 0.5).empty());
}

TEST(UIImageDownScaling, RedrawingIsUprightAtScaleOne) {
  // Stored on its side (orientation right): 40 x 20 pixels show as 20 x 40.
  auto turned = photo(40, 20, 1, UIImageOrientation::Right);
  // The height of 80 is passed first, so the bitmap is 40 wide and 80 high, twice the size the
  // picture shows at.
  auto out = imageCompressWithImage(*turned, 80, 40);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->imageOrientation(), UIImageOrientation::Up);
  EXPECT_EQ(pixels(out), (std::pair<int, int>{40, 80}));
  // A target side of 0 rounds to no pixels, which gives null instead of an empty bitmap.
  EXPECT_FALSE(imageCompressWithImage(*turned, 0, 40));
  EXPECT_FALSE(imageWithOriginalImage(nullptr));
  EXPECT_TRUE(dataWithOriginalImage(nullptr, 0.5).empty());
}
