#pragma once
// A barcode reader: decodes a bitmap with hints. `autoDecodeCharset` asks a QR Code's byte
// data to be decoded in the character set a detector guesses, named in the text behind the
// in-band marker. Readers keep no state between calls; any thread.
#include <memory>

#include "platform/barcode/BarcodeDecodeHints.h"
#include "platform/barcode/BarcodeResult.h"
#include "platform/foundation/NSError.h"
#include "platform/runtime/NSObject.h"

class BarcodeBinaryBitmap;

class BarcodeReader : public NSObject {
 public:
  // The result, or null with `error` (when given) set: NotFound, Format or Checksum.
  virtual std::shared_ptr<BarcodeResult> decode(const BarcodeBinaryBitmap& image, const BarcodeDecodeHints& hints,
                                                NSError* error, bool autoDecodeCharset) = 0;
};

// The reader's error domain and codes.
inline constexpr const char* kBarcodeReaderErrorDomain = "BarcodeReaderErrorDomain";
enum BarcodeReaderError : int64_t { kBarcodeNotFoundError = 1000, kBarcodeFormatError = 1001, kBarcodeChecksumError = 1002 };
