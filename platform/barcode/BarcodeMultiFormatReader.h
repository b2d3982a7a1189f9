#pragma once
// The reader of every format the hints allow (all of them when the hints name none). QR
// Codes' data codewords go to the QR data parser when one is set, so the text and the
// character-set marker come from it. Stateless; any thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/barcode/BarcodeDecoderResult.h"
#include "platform/barcode/BarcodeReader.h"

class BarcodeMultiFormatReader : public BarcodeReader {
 public:
  // Parses a QR Code symbol's data codewords (error-corrected, padding included) of a
  // version (1 to 40) and error-correction level ("L", "M", "Q", "H"); nullopt for a format
  // error, after which the other formats are tried.
  using QRCodeDataParser = std::function<std::optional<BarcodeDecoderResult>(
      const std::vector<uint8_t>& codewords, int version, const std::string& ecLevel, const BarcodeDecodeHints& hints,
      bool autoDecodeCharset)>;
  // Set once at start-up by the app's registration; without it QR Codes keep the text the
  // reader itself decodes.
  static void setQRCodeDataParser(QRCodeDataParser parser);

  std::shared_ptr<BarcodeResult> decode(const BarcodeBinaryBitmap& image, const BarcodeDecodeHints& hints,
                                        NSError* error, bool autoDecodeCharset) override;
};
