/*
 * Checks the in-memory picture on tiny bitmaps whose every byte is known: encoding and decoding,
 * turning by EXIF orientation, decoding on demand through a reader, and the pixel limit. Readers
 * are lambdas that record their calls, so the tests see when a decode happens and at which
 * reduction, not just what it returns.
 */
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
  // PNG is lossless, so the half-transparent blue must come back exactly, colour and alpha both.
  EXPECT_EQ(decoded->frames[0]->pixels(), sample()->pixels());
  EXPECT_EQ(decoded->exifOrientation, 1);
}

TEST(CGImage, JpegIsOpaqueAndDecodes) {
  auto jpeg = sample()->jpegData(0.9);
  // Stops the test before the first two bytes are read. FF D8 is the marker that opens a JPEG.
  ASSERT_GT(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  auto decoded = CGImage::decode(jpeg, false);
  ASSERT_TRUE(decoded);
  // JPEG has no alpha channel, so a decoded pixel reads as fully opaque.
  EXPECT_EQ(decoded->frames[0]->pixelAt(0, 0)[3], 255);
}

TEST(CGImage, BadDataIsAnError) {
  NSError error;
  EXPECT_FALSE(CGImage::decode({1, 2, 3, 4}, false, &error));
  EXPECT_FALSE(error.localizedDescription().empty());
  // 2 x 2 pixels need 16 bytes; with four, withPixels gives null.
  EXPECT_FALSE(CGImage::withPixels(2, 2, {0, 0, 0, 0}));
}

TEST(CGImage, UprightTurnsByOrientation) {
  auto image = sample();
  auto turned = image->upright(6);  // stored rotated: shown turned a quarter clockwise
  EXPECT_EQ(turned->width(), 1);
  EXPECT_EQ(turned->height(), 2);
  // The left pixel of the row, red, ends up on top. Under orientation 2 below, the blue one comes
  // first instead.
  EXPECT_EQ(turned->pixelAt(0, 0)[0], 255);
  auto mirrored = image->upright(2);
  EXPECT_EQ(mirrored->pixelAt(0, 0)[2], 255);
  // 3 x 2 pixels numbered 1 to 6 in rows: where each ends up, read in rows again.
  std::vector<uint8_t> numbered;
  // The number sits in the red byte alone, which is the one read back below.
  for (uint8_t n = 1; n <= 6; ++n) numbered.insert(numbered.end(), {n, 0, 0, 255});
  auto six = CGImage::withPixels(3, 2, numbered);
  const std::vector<uint8_t> expected[] = {{1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}, {6, 5, 4, 3, 2, 1},
                                           {4, 5, 6, 1, 2, 3}, {1, 4, 2, 5, 3, 6}, {4, 1, 5, 2, 6, 3},
                                           {6, 3, 5, 2, 4, 1}, {3, 6, 2, 5, 1, 4}};
  // For orientation 6 the rows 1 2 3 and 4 5 6 become 4 1, 5 2 and 6 3. The loops use the result's
  // own sides because 5 to 8 turn 3 x 2 into 2 x 3.
  for (int orientation = 1; orientation <= 8; ++orientation) {
    auto out = six->upright(orientation);
    std::vector<uint8_t> order;
    for (int y = 0; y < out->height(); ++y)
      for (int x = 0; x < out->width(); ++x) order.push_back(out->pixelAt(x, y)[0]);
    EXPECT_EQ(order, expected[orientation - 1]) << "orientation " << orientation;
  }
}

TEST(CGImage, PixelsFromAReaderAreDecodedOnceWhenFirstRead) {
  int reads = 0;
  auto image = CGImage::withReader(2, 1, CGImageAlphaInfo::NoneSkipLast, [&reads](int reduction) {
    ++reads;
    return std::optional<CGImage::Reduced>({2 / reduction, 1, std::vector<uint8_t>(size_t(8 / reduction), 7)});
  });
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(reads, 0);
  // Copied before anything is decoded, so the single read counted below shows that the copy shares
  // the pending decode and not just finished pixels.
  auto copy = std::make_shared<CGImage>(*image);
  EXPECT_EQ(image->pixelAt(1, 0)[0], 7);
  EXPECT_EQ(copy->pixels(), image->pixels());
  EXPECT_EQ(reads, 1) << "copies share the decode";
  EXPECT_EQ(image->alphaInfo(), CGImageAlphaInfo::NoneSkipLast);

  // The reader's failure does not reach the caller: 3 x 2 pixels of four zero bytes make the 24
  // expected. A zero side is refused at creation instead.
  auto failing = CGImage::withReader(3, 2, CGImageAlphaInfo::Last, [](int) { return std::nullopt; });
  EXPECT_EQ(failing->pixels(), std::vector<uint8_t>(24, 0)) << "transparent black";
  EXPECT_EQ(CGImage::withReader(0, 2, CGImageAlphaInfo::Last, [](int) { return std::nullopt; }), nullptr);
}

TEST(CGImage, AReducedDecodeIsTheLargestReductionThatStillFits) {
  std::vector<int> asked;
  auto image = CGImage::withReader(100, 60, CGImageAlphaInfo::NoneSkipLast, [&asked](int reduction) {
    asked.push_back(reduction);
    // Sides round up, so an eighth of 100 x 60 is 13 x 8, a quarter 25 x 15 and a half 50 x 30.
    const int w = (100 + reduction - 1) / reduction, h = (60 + reduction - 1) / reduction;
    return std::optional<CGImage::Reduced>({w, h, std::vector<uint8_t>(size_t(w) * h * 4, 1)});
  });
  struct Case {
    int width, height, reduction;
  };
  // Each limit is tried at and just past its edge: 13 x 8 fits an eighth, while 13 x 9 is one row
  // too tall and takes the quarter. 200 x 10 is wider than the picture, so it gets full size.
  const Case cases[] = {{13, 8, 8}, {13, 9, 4}, {25, 15, 4}, {26, 15, 2}, {50, 30, 2}, {51, 30, 1}, {200, 10, 1}};
  for (const auto& c : cases) {
    asked.clear();
    auto reduced = image->atLeast(c.width, c.height);
    EXPECT_EQ(reduced->width(), (100 + c.reduction - 1) / c.reduction) << c.width << "x" << c.height;
    // At full size the reader is not called until pixels are read. Two cases in a row expect a 4,
    // so a reduced decode is made afresh for each request and not kept.
    EXPECT_EQ(asked, c.reduction == 1 ? std::vector<int>{} : std::vector<int>{c.reduction});
  }
  // Made from pixels, the picture has no reader to reduce with, so it answers at full size.
  EXPECT_EQ(CGImage::withPixels(100, 60, std::vector<uint8_t>(24000, 1))->atLeast(10, 6)->width(), 100);
}

TEST(CGImage, PicturesWithMorePixelsThanAllowedAreRefusedFromTheirHeader) {
  ResourceLimits limits;
  limits.picturePixels = 100;
  LimitsScope scope(limits);
  NSError error;
  // The header claims ten billion pixels, so the refusal must come before memory for them is set
  // aside.
  EXPECT_FALSE(CGImage::decode(pngClaimingSize(100000, 100000), true, &error));
  EXPECT_EQ(error.localizedDescription(), "image too large");
  // 11 x 10 is 110 pixels, over the limit of 100; 10 x 10 is exactly 100 and still allowed.
  EXPECT_FALSE(CGImage::decode(CGImage::withPixels(11, 10, std::vector<uint8_t>(440, 9))->pngData(), false));
  EXPECT_TRUE(CGImage::decode(CGImage::withPixels(10, 10, std::vector<uint8_t>(400, 9))->pngData(), false));
}
