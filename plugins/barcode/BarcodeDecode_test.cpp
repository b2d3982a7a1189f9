// Decoding one picture as the plugins do (BarcodeCapture's class operations): real codes
// drawn by the barcode library's writer, and qrencode's multi-segment symbols in testdata/.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/barcode/BarcodeResult.h"
#include "platform/barcode/BarcodeTestImages.h"
#include "platform/graphics/CGImage.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/barcode/BarcodeCapture.h"
#include "plugins/barcode/BarcodePageFormat.h"
#include "plugins/barcode/BarcodeReading.h"
#include "plugins/barcode/QRBitStreamParser.h"

namespace {
// Holds the helpers the tests read a picture with. A stored picture comes from fixture; decode
// turns filters into hints, reads the picture with them, and folds text and page number into one
// string so that a single comparison checks both.
class BarcodeDecodeTest : public ::testing::Test {
 protected:
  // Runs before the suite's first test, because the QR expectations below depend on the parser
  // this call installs in the reader.
  static void SetUpTestSuite() { registerBarcodeReading(ClassTable::shared()); }

  // The path is relative, so the tests must run from the directory that holds testdata. A picture
  // that does not decode comes back as nullptr, which the callers check with ASSERT_TRUE before
  // dereferencing it.
  static std::shared_ptr<CGImage> fixture(const std::string& name) {
    std::ifstream in("testdata/" + name, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto decoded = CGImage::decode(bytes, false);
    return decoded ? decoded->frames.front() : nullptr;
  }

  // "TEXT (page format)", or "NOT FOUND".
  static std::string decode(const CGImage& image, bool autoDecodeCharset = false,
                            const nlohmann::json& filters = nlohmann::json::array()) {
    // Filters can yield no hints at all; the reader then gets a null pointer, not an empty hints
    // object.
    auto hints = BarcodeCapture::decodeHintsWithFilters(filters);
    NSError error;
    auto result = BarcodeCapture::decodeWithCGImage(image, hints ? &*hints : nullptr, &error, autoDecodeCharset);
    if (!result) return "NOT FOUND";
    return result->text + " (" + std::to_string(scanBarcodeFormat(*result)) + ")";
  }

  const std::string marker = kBarcodeCharsetMarker;
  // Allowing all sixteen numbers lets the reader find formats outside the default three, such as
  // PDF417 and Code 128.
  const nlohmann::json all = nlohmann::json::array({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
};
}  // namespace

TEST_F(BarcodeDecodeTest, EachFormatGivesItsTextAndPageNumber) {
  struct Case {
    BarcodeFormat format;
    std::string text;
    int page;
  } cases[] = {{BarcodeFormat::EAN13, "5901234123457", 1}, {BarcodeFormat::EAN8, "96385074", 2},
               {BarcodeFormat::PDF417, "PDF417 text", 13},  {BarcodeFormat::Code128, "Code 128", 10},
               {BarcodeFormat::DataMatrix, "Data Matrix", 4}, {BarcodeFormat::QRCode, "plain QR", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(decode(*BarcodeTestImages::draw(c.format, c.text), false, all),
              c.text + " (" + std::to_string(c.page) + ")");
}

TEST_F(BarcodeDecodeTest, QRCodeSegmentsAndTheCharsetMarker) {
  // A GB 18030 byte segment only the detector settles, then the numeric segment "12345".
  auto gbThenDigits = fixture("qr-gb18030-then-digits.png");
  ASSERT_TRUE(gbThenDigits);
  // The name follows the digits although the byte segment comes first, since the parser adds
  // marker and name after its last segment. The detector's GB18030 is reported as GB2312.
  EXPECT_EQ(decode(*gbThenDigits, true), "条形码中文内容测试一下12345" + marker + "GB2312 (0)");
  // Without the flag the unsettled bytes are read as ISO-8859-1, one character per byte: 0xCC
  // becomes U+00CC, which is C3 8C in UTF-8. The literal is split before 12345 because the last
  // hex escape would otherwise take in the digits.
  EXPECT_EQ(decode(*gbThenDigits, false),
            "\xC3\x8C\xC3\xB5\xC3\x90\xC3\x8E\xC3\x82\xC3\xAB\xC3\x96\xC3\x90\xC3\x8E\xC3\x84\xC3\x84\xC3\x9A\xC3\x88"
            "\xC3\x9D\xC2\xB2\xC3\xA2\xC3\x8A\xC3\x94\xC3\x92\xC2\xBB\xC3\x8F\xC3\x82" "12345 (0)");
  // Alphanumeric, numeric and byte segments in one symbol.
  auto mixed = fixture("qr-mixed-segments.png");
  ASSERT_TRUE(mixed);
  // The byte segment is plain ASCII, which the heuristics settle, so no marker follows even with
  // the flag set.
  EXPECT_EQ(decode(*mixed, true), "VEXO SCAN 2024 0123456789012345 mixed Text (0)");
  // An ECI decides the encoding; no name and no marker whatever the flag.
  auto eci = BarcodeTestImages::qrCodeWithECI("条形码中文内容测试一下", "GB18030");
  EXPECT_EQ(decode(*eci, true), "条形码中文内容测试一下 (0)");
  EXPECT_EQ(decode(*eci, false), "条形码中文内容测试一下 (0)");
  // GB 18030 bytes the UTF-8 heuristic lets through are not lost.
  EXPECT_EQ(decode(*BarcodeTestImages::qrCodeWithBytes({0xD6, 0xD0, 0xCE, 0xC4}), true),
            "\xC3\x96\xC3\x90\xC3\x8E\xC3\x84 (0)");
}

TEST_F(BarcodeDecodeTest, FiltersChooseTheFormats) {
  auto ean = BarcodeTestImages::draw(BarcodeFormat::EAN13, "5901234123457");
  auto pdf = BarcodeTestImages::draw(BarcodeFormat::PDF417, "pdf");
  EXPECT_EQ(decode(*ean, false, nlohmann::json::array()), "5901234123457 (1)");  // the default three
  EXPECT_EQ(decode(*ean, false, nullptr), "5901234123457 (1)");
  EXPECT_EQ(decode(*pdf, false, nlohmann::json::array()), "NOT FOUND");
  EXPECT_EQ(decode(*pdf, false, nlohmann::json::array({0, 13})), "pdf (13)");
  // The fraction is cut off, not rounded: 1.9 means 1 (EAN-13), not 2 (EAN-8).
  EXPECT_EQ(decode(*ean, false, nlohmann::json::array({1.9})), "5901234123457 (1)");
  EXPECT_EQ(decode(*ean, false, nlohmann::json::array({0})), "NOT FOUND");

  // Order counts in the expected formats, as whole vectors are compared. An array without one
  // usable number gives no hints, whereas an object gives the default three.
  struct Case {
    nlohmann::json filters;
    std::vector<BarcodeFormat> formats;  // empty: no hints
  } cases[] = {
      {nlohmann::json::array({0, 13}), {BarcodeFormat::QRCode, BarcodeFormat::PDF417}},
      {nlohmann::json::array({16}), {}},
      {nlohmann::json::array({"0"}), {}},
      {nlohmann::json::array({99, "1"}), {}},
      {nlohmann::json::array({1.9}), {BarcodeFormat::EAN13}},
      {nlohmann::json::array({-1, 2, 1e300}), {BarcodeFormat::EAN8}},
      {nlohmann::json::array({true}), {BarcodeFormat::EAN13}},  // booleans read as numbers
      {nlohmann::json::object(), {BarcodeFormat::QRCode, BarcodeFormat::EAN13, BarcodeFormat::EAN8}},
  };
  for (const auto& c : cases) {
    auto hints = BarcodeCapture::decodeHintsWithFilters(c.filters);
    if (c.formats.empty()) {
      EXPECT_FALSE(hints) << c.filters;
    } else {
      // An assertion that ends the test, since the next check dereferences the hints.
      ASSERT_TRUE(hints) << c.filters;
      EXPECT_EQ(hints->possibleFormats(), c.formats) << c.filters;
    }
  }
}
