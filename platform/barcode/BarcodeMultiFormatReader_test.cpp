/*
 * Checks decoding by drawing symbols with the library's writer and reading them back. Each picture
 * passes through the luminance source and binarizer into a fresh reader, so the conversion to grey
 * is exercised along with the format mapping. Parser tests install a lambda that records its
 * arguments or refuses the symbol, and the fixture removes it afterwards because the parser is
 * shared by the whole process.
 */
#include "platform/barcode/BarcodeMultiFormatReader.h"

#include <gtest/gtest.h>

#include "platform/barcode/BarcodeBinaryBitmap.h"
#include "platform/barcode/BarcodeTestImages.h"
#include "platform/graphics/CGImage.h"

namespace {
class BarcodeMultiFormatReaderTest : public ::testing::Test {
 protected:
  // One test's lambda holds a reference to a local vector, which is gone by the time the next test
  // runs.
  void TearDown() override { BarcodeMultiFormatReader::setQRCodeDataParser(nullptr); }

  // Default hints name no format, so such reads search for all of them.
  std::shared_ptr<BarcodeResult> read(const CGImage& image, const BarcodeDecodeHints& hints = {}, NSError* error = nullptr,
                                      bool autoDecodeCharset = false) {
    auto binarizer = std::make_shared<BarcodeHybridBinarizer>(BarcodeLuminanceSource::fromImage(image));
    return BarcodeMultiFormatReader().decode(BarcodeBinaryBitmap(binarizer), hints, error, autoDecodeCharset);
  }
};

// Keeps its own copy of the codewords, since the reference the parser receives is not valid after
// the decode.
struct ParserCall {
  std::vector<uint8_t> codewords;
  int version = 0;
  std::string ecLevel;
  bool autoDecodeCharset = false;
};
}  // namespace

TEST_F(BarcodeMultiFormatReaderTest, EachFormatReadsBackToItsText) {
  struct Case {
    BarcodeFormat format;
    std::string text;
  } cases[] = {{BarcodeFormat::QRCode, "HELLO 123"},  {BarcodeFormat::EAN13, "5901234123457"},
               {BarcodeFormat::EAN8, "96385074"},     {BarcodeFormat::PDF417, "Hello PDF417"},
               {BarcodeFormat::Code128, "Code128!"},  {BarcodeFormat::DataMatrix, "Matrix 42"},
               {BarcodeFormat::Code39, "CODE39"},     {BarcodeFormat::UPCA, "036000291452"}};
  for (const auto& c : cases) {
    auto image = BarcodeTestImages::draw(c.format, c.text);
    ASSERT_TRUE(image) << c.text;
    auto result = read(*image);
    ASSERT_TRUE(result) << c.text;
    EXPECT_EQ(result->text, c.text);
    EXPECT_EQ(result->format, c.format) << c.text;
    // Linear codes report four corners as well, because the reader copies the library's
    // quadrilateral for every format.
    EXPECT_EQ(result->resultPoints.size(), 4u) << c.text;
  }
}

TEST_F(BarcodeMultiFormatReaderTest, HintsLimitTheFormats) {
  auto ean = BarcodeTestImages::draw(BarcodeFormat::EAN13, "5901234123457");
  BarcodeDecodeHints qrOnly;
  qrOnly.addPossibleFormat(BarcodeFormat::QRCode);
  NSError error;
  // The same picture reads once EAN-13 is allowed below, so this failure comes from the filter
  // alone.
  EXPECT_FALSE(read(*ean, qrOnly, &error));
  EXPECT_EQ(error.domain, kBarcodeReaderErrorDomain);
  EXPECT_EQ(error.code, kBarcodeNotFoundError);

  BarcodeDecodeHints eanToo = qrOnly;
  eanToo.addPossibleFormat(BarcodeFormat::EAN13);
  ASSERT_TRUE(read(*ean, eanToo));
}

TEST_F(BarcodeMultiFormatReaderTest, QRCodewordsReachTheParserWithVersionAndLevel) {
  std::vector<ParserCall> calls;
  BarcodeMultiFormatReader::setQRCodeDataParser([&](const std::vector<uint8_t>& codewords, int version,
                                                    const std::string& ecLevel, const BarcodeDecodeHints&, bool flag) {
    calls.push_back({codewords, version, ecLevel, flag});
    BarcodeDecoderResult r;
    r.text = "parsed";
    return std::optional(r);
  });
  // "HELLO 123" in alphanumeric mode at level L: version 1, its 19 data codewords with padding.
  auto result = read(*BarcodeTestImages::qrCodeAtLevel("HELLO 123", 0), {}, nullptr, true);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->text, "parsed");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].version, 1);
  EXPECT_EQ(calls[0].ecLevel, "L");
  EXPECT_TRUE(calls[0].autoDecodeCharset);
  const std::vector<uint8_t> expected = {0x20, 0x4B, 0x0B, 0x78, 0xD1, 0x70, 0x17, 0x86, 0x00, 0xEC,
                                         0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
  EXPECT_EQ(calls[0].codewords, expected);
  EXPECT_EQ(result->rawBytes, expected);

  // Larger symbols: the version comes from the codeword count and matches the symbol's size.
  for (int level : {0, 8}) {
    for (size_t length : {40u, 300u, 900u}) {
      // The lambda keeps appending to the same vector, so it is emptied for the count of one below
      // to hold per symbol.
      calls.clear();
      auto image = BarcodeTestImages::qrCodeAtLevel(std::string(length, 'a'), level, 2);
      ASSERT_TRUE(read(*image)) << length;
      ASSERT_EQ(calls.size(), 1u);
      // A QR Code has 17 + 4 * version modules a side. Version 1 drawn at scale 2 is 58 pixels
      // wide: 58 / 2 - 8 = 21 modules, and (21 - 17) / 4 = 1.
      int modules = image->width() / 2 - 8;  // less the quiet zone of 4 on each side
      EXPECT_EQ(calls[0].version, (modules - 17) / 4) << length << " at " << level;
      EXPECT_EQ(calls[0].ecLevel, level ? "H" : "L");
    }
  }
}

TEST_F(BarcodeMultiFormatReaderTest, AParserFormatErrorFailsTheQRCode) {
  BarcodeMultiFormatReader::setQRCodeDataParser(
      [](const std::vector<uint8_t>&, int, const std::string&, const BarcodeDecodeHints&, bool) {
        return std::optional<BarcodeDecoderResult>();
      });
  NSError error;
  EXPECT_FALSE(read(*BarcodeTestImages::draw(BarcodeFormat::QRCode, "refused"), {}, &error));
  // The refusal triggers a second search without QR Code; that finds nothing, and the earlier
  // format error has to survive it.
  EXPECT_EQ(error.code, kBarcodeFormatError);
}

TEST_F(BarcodeMultiFormatReaderTest, WithoutAParserQRCodesKeepTheLibraryText) {
  // The symbol names its own character set, so the library can decode the bytes unaided.
  auto result = read(*BarcodeTestImages::qrCodeWithECI("\xE4\xB8\xAD\xE6\x96\x87", "GB18030"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->text, "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST_F(BarcodeMultiFormatReaderTest, AnEmptyOrBlankPictureFindsNothing) {
  NSError error;
  auto blank = CGImage::withPixels(50, 50, std::vector<uint8_t>(50 * 50 * 4, 255));
  EXPECT_FALSE(read(*blank, {}, &error));
  EXPECT_EQ(error.code, kBarcodeNotFoundError);
  // With no pixels, the size test in decode skips the library call and the result is null.
  auto empty = std::make_shared<BarcodeHybridBinarizer>(std::make_shared<BarcodeLuminanceSource>(0, 0, std::vector<uint8_t>{}));
  EXPECT_FALSE(BarcodeMultiFormatReader().decode(BarcodeBinaryBitmap(empty), {}, &error, false));
}
