/*
 * Translates between page numbers and reader formats through one table, in which an entry's
 * position is its number. The forward direction indexes the table and the backward one searches
 * it, so a format added there works both ways.
 */
#include "plugins/barcode/BarcodePageFormat.h"

#include "platform/barcode/BarcodeResult.h"

namespace {
// Indexed by page number.
constexpr BarcodeFormat kPageFormats[] = {
    BarcodeFormat::QRCode,  BarcodeFormat::EAN13,   BarcodeFormat::EAN8,     BarcodeFormat::Aztec,
    BarcodeFormat::DataMatrix, BarcodeFormat::UPCA, BarcodeFormat::UPCE,     BarcodeFormat::Codabar,
    BarcodeFormat::Code39,  BarcodeFormat::Code93,  BarcodeFormat::Code128,  BarcodeFormat::ITF,
    BarcodeFormat::MaxiCode, BarcodeFormat::PDF417, BarcodeFormat::RSS14,    BarcodeFormat::RSSExpanded,
};
constexpr int64_t kPageFormatCount = sizeof kPageFormats / sizeof kPageFormats[0];
// Must stay equal to the position of UPCE in the table.
constexpr int64_t kUPCENumber = 6;
// One past the last position, so pageFormat2ReaderFormat refuses it.
constexpr int64_t kOutsideTheTable = 16;
}  // namespace

std::optional<BarcodeFormat> pageFormat2ReaderFormat(int64_t pageFormat) {
  if (pageFormat < 0 || pageFormat >= kPageFormatCount) return std::nullopt;
  return kPageFormats[pageFormat];
}

int64_t readerFormat2PageFormat(BarcodeFormat format) {
  for (int64_t n = 0; n < kPageFormatCount; ++n)
    if (kPageFormats[n] == format) return n;
  return format == BarcodeFormat::UPCEANExtension ? kUPCENumber : kOutsideTheTable;
}

int64_t scanBarcodeFormat(const BarcodeResult& result) { return readerFormat2PageFormat(result.format); }
