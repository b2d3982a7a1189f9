#include "platform/barcode/BarcodeHybridBinarizer.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/graphics/CGImage.h"

namespace {
std::shared_ptr<BarcodeLuminanceSource> grey(int w, int h, const std::function<uint8_t(int, int)>& level) {
  std::vector<uint8_t> lum(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) lum[static_cast<size_t>(y) * w + x] = level(x, y);
  return std::make_shared<BarcodeLuminanceSource>(w, h, std::move(lum));
}
}  // namespace

namespace {
bool dark(int x, int y) { return (x / 4 + y / 4) % 2 == 0; }
}  // namespace

TEST(BarcodeHybridBinarizerTest, ACheckerboardOnAShadedPageKeepsItsSquares) {
  // The page darkens from 250 to 130 across, and 4 x 4 squares are 60 darker than the page
  // around them: the squares on the light side are lighter than the page on the dark side,
  // so no single threshold would do.
  auto source = grey(96, 96, [](int x, int y) {
    int page = 250 - 120 * x / 96;
    return static_cast<uint8_t>(dark(x, y) ? page - 60 : page);
  });
  BarcodeHybridBinarizer binarizer(source);
  const auto& black = binarizer.blackMatrix();
  int wrong = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      if (black[static_cast<size_t>(y) * 96 + x] != (dark(x, y) ? 1 : 0)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  auto image = binarizer.createImage();
  EXPECT_EQ(image->pixelAt(0, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(image->pixelAt(4, 0), (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

TEST(BarcodeHybridBinarizerTest, SmallPicturesUseTheirMeanGrey) {
  auto source = grey(20, 10, [](int x, int) { return static_cast<uint8_t>(x < 5 ? 10 : 200); });
  BarcodeHybridBinarizer binarizer(source);
  EXPECT_EQ(binarizer.blackMatrix()[4], 1);
  EXPECT_EQ(binarizer.blackMatrix()[5], 0);
}

TEST(BarcodeHybridBinarizerTest, LuminanceOfImagesAndBGRABuffers) {
  // Red, green, blue and half-transparent black pixels.
  auto image = CGImage::withPixels(4, 1, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 128});
  auto source = BarcodeLuminanceSource::fromImage(*image);
  EXPECT_EQ(source->matrix(), (std::vector<uint8_t>{76, 150, 29, 127}));
  EXPECT_EQ(source->invert()->matrix(), (std::vector<uint8_t>{179, 105, 226, 128}));

  // Two pixels a row in rows of 12 bytes: the padding is skipped.
  const uint8_t bgra[] = {0, 0, 255, 255, 0, 255, 0, 255, 9, 9, 9, 9, 255, 0, 0, 255, 0, 0, 0, 255};
  auto buffer = BarcodeLuminanceSource::fromBGRA(bgra, sizeof bgra, 2, 2, 12);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->matrix(), (std::vector<uint8_t>{76, 150, 29, 0}));
  EXPECT_FALSE(BarcodeLuminanceSource::fromBGRA(bgra, sizeof bgra - 1, 2, 2, 12));
  EXPECT_FALSE(BarcodeLuminanceSource::fromBGRA(bgra, sizeof bgra, 3, 2, 8));
}
