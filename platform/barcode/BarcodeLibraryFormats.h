#pragma once
// Between the reader's formats and the barcode library's. Private to platform/barcode (it
// names the library's types); any thread.
#include <optional>

#include <ZXing/BarcodeFormat.h>

#include "platform/barcode/BarcodeDecodeHints.h"

class BarcodeLibraryFormats {
 public:
  // The library's formats for the hints' possible formats; every format we know when the
  // hints name none.
  static ZXing::BarcodeFormats fromHints(const BarcodeDecodeHints& hints);
  static std::optional<ZXing::BarcodeFormat> toLibrary(BarcodeFormat format);
  // nullopt for library formats we do not know (Micro QR Code).
  static std::optional<BarcodeFormat> toReader(ZXing::BarcodeFormat format);
};
