/*
 * Checks the number table in both directions, then the values outside it and the lookup from a
 * result.
 */
#include "plugins/barcode/BarcodePageFormat.h"

#include <gtest/gtest.h>

#include "platform/barcode/BarcodeResult.h"

TEST(BarcodePageFormatTest, PageNumbersAndReaderFormatsBothWays) {
  // Written out a second time on purpose: swapping two entries in the implementation would keep
  // both directions consistent with each other, but not with this list.
  const BarcodeFormat table[] = {
      BarcodeFormat::QRCode, BarcodeFormat::EAN13,   BarcodeFormat::EAN8,    BarcodeFormat::Aztec,
      BarcodeFormat::DataMatrix, BarcodeFormat::UPCA, BarcodeFormat::UPCE,   BarcodeFormat::Codabar,
      BarcodeFormat::Code39, BarcodeFormat::Code93,  BarcodeFormat::Code128, BarcodeFormat::ITF,
      BarcodeFormat::MaxiCode, BarcodeFormat::PDF417, BarcodeFormat::RSS14,  BarcodeFormat::RSSExpanded};
  for (int64_t n = 0; n < 16; ++n) {
    EXPECT_EQ(pageFormat2ReaderFormat(n), table[n]) << n;
    EXPECT_EQ(readerFormat2PageFormat(table[n]), n) << n;
  }
  // 16 is the first number past the end; INT64_MIN covers the far negative side.
  for (int64_t outside : {int64_t{-1}, int64_t{16}, int64_t{99}, INT64_MIN}) EXPECT_FALSE(pageFormat2ReaderFormat(outside)) << outside;
  EXPECT_EQ(readerFormat2PageFormat(BarcodeFormat::UPCEANExtension), 6);
  BarcodeResult result;
  result.format = BarcodeFormat::PDF417;
  EXPECT_EQ(scanBarcodeFormat(result), 13);
}
