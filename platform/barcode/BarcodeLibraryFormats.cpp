/*
 * Translates formats both ways through a single table, scanned from the start on each call. A row
 * added there takes effect in the hint filter and in both lookups at once; a format without a row
 * comes back as nullopt.
 */
#include "platform/barcode/BarcodeLibraryFormats.h"

#include <utility>

namespace {
using ZX = ZXing::BarcodeFormat;
// UPCEANExtension has no row, so toLibrary gives nullopt for it and fromHints handles it apart
// from the loop.
constexpr std::pair<BarcodeFormat, ZX> kFormats[] = {
    {BarcodeFormat::Aztec, ZX::Aztec},       {BarcodeFormat::Codabar, ZX::Codabar},
    {BarcodeFormat::Code39, ZX::Code39},     {BarcodeFormat::Code93, ZX::Code93},
    {BarcodeFormat::Code128, ZX::Code128},   {BarcodeFormat::DataMatrix, ZX::DataMatrix},
    {BarcodeFormat::EAN8, ZX::EAN8},         {BarcodeFormat::EAN13, ZX::EAN13},
    {BarcodeFormat::ITF, ZX::ITF},           {BarcodeFormat::MaxiCode, ZX::MaxiCode},
    {BarcodeFormat::PDF417, ZX::PDF417},     {BarcodeFormat::QRCode, ZX::QRCode},
    {BarcodeFormat::RSS14, ZX::DataBar},     {BarcodeFormat::RSSExpanded, ZX::DataBarExpanded},
    {BarcodeFormat::UPCA, ZX::UPCA},         {BarcodeFormat::UPCE, ZX::UPCE},
};
}  // namespace

ZXing::BarcodeFormats BarcodeLibraryFormats::fromHints(const BarcodeDecodeHints& hints) {
  ZXing::BarcodeFormats formats;
  for (const auto& [ours, theirs] : kFormats)
    if (hints.numberOfPossibleFormats() == 0 || hints.containsFormat(ours)) formats |= theirs;
  // The add-on symbol is read with the EAN and UPC codes it follows.
  if (hints.containsFormat(BarcodeFormat::UPCEANExtension))
    formats |= ZXing::BarcodeFormats(ZX::EAN13) | ZX::EAN8 | ZX::UPCA | ZX::UPCE;
  // Hints that name just the extension still yield four formats, so the set is not empty and the
  // reader has something to search for.
  return formats;
}

std::optional<ZXing::BarcodeFormat> BarcodeLibraryFormats::toLibrary(BarcodeFormat format) {
  for (const auto& [ours, theirs] : kFormats)
    if (ours == format) return theirs;
  return std::nullopt;
}

std::optional<BarcodeFormat> BarcodeLibraryFormats::toReader(ZXing::BarcodeFormat format) {
  for (const auto& [ours, theirs] : kFormats)
    if (theirs == format) return ours;
  return std::nullopt;
}
