/*
 * Draws barcodes, runs them through the detector and compares the texts that come back. One test
 * covers which types and formats are accepted, the other a picture with uneven light.
 */
#include "platform/barcode/CIDetector.h"

#include <gtest/gtest.h>

#include "platform/barcode/BarcodeTestImages.h"
#include "platform/graphics/CGImage.h"

TEST(CIDetectorTest, FindsQRCodesOnly) {
  auto detector = CIDetector::detectorOfType(CIDetectorTypeQRCode, CIDetectorAccuracyHigh);
  ASSERT_TRUE(detector);
  auto features = detector->featuresInImage(*BarcodeTestImages::draw(BarcodeFormat::QRCode, "detected"));
  // An assertion that stops the test, because the next lines index features[0].
  ASSERT_EQ(features.size(), 1u);
  EXPECT_EQ(features[0].messageString, "detected");
  EXPECT_GT(features[0].bounds.size.width, 0);
  // A well-formed EAN-13 still gives an empty list, since the detector asks ZXing for QR Codes
  // alone.
  EXPECT_TRUE(detector->featuresInImage(*BarcodeTestImages::draw(BarcodeFormat::EAN13, "5901234123457")).empty());
  EXPECT_FALSE(CIDetector::detectorOfType("CIDetectorTypeFace", CIDetectorAccuracyHigh));
}

TEST(CIDetectorTest, ReadsAGreyShadedPicture) {
  // Black modules lightened to grey and the white page darkened from one side to the other:
  // the local average still tells them apart.
  auto code = BarcodeTestImages::draw(BarcodeFormat::QRCode, "shaded", 4);
  auto rgba = code->pixels();
  for (int y = 0; y < code->height(); ++y)
    for (int x = 0; x < code->width(); ++x) {
      // Four bytes a pixel, rows without padding; the fourth byte is left unchanged.
      uint8_t* p = &rgba[(static_cast<size_t>(y) * code->width() + x) * 4];
      // The shade grows from 0 at the left to just under 120 at the right, so white falls from 235
      // to about 116 and black from 90 to about 31.
      int shade = 120 * x / code->width();
      uint8_t v = p[0] ? static_cast<uint8_t>(235 - shade) : static_cast<uint8_t>(90 - shade / 2);
      p[0] = p[1] = p[2] = v;
    }
  auto shaded = CGImage::withPixels(code->width(), code->height(), rgba);
  auto features = CIDetector::detectorOfType(CIDetectorTypeQRCode, CIDetectorAccuracyHigh)->featuresInImage(*shaded);
  ASSERT_EQ(features.size(), 1u);
  EXPECT_EQ(features[0].messageString, "shaded");
}
