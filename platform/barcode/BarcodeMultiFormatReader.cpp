/*
 * Hands the grey levels to the ZXing library, which binarises them itself, and turns its answer
 * into a result of our own. A hit in another format returns at once, while a QR Code's codewords
 * first pass through the registered parser, whose refusal drops that format and starts another
 * search. The parser is the only state shared between calls and sits behind a mutex. When no pass
 * succeeds, the error code chosen along the way is reported.
 */
#include "platform/barcode/BarcodeMultiFormatReader.h"

#include <ZXing/ReadBarcode.h>

#include <mutex>

#include "platform/barcode/BarcodeBinaryBitmap.h"
#include "platform/barcode/BarcodeLibraryFormats.h"
#include "platform/barcode/QRCodeCapacity.h"

namespace {
std::mutex parserMutex;
BarcodeMultiFormatReader::QRCodeDataParser qrParser;  // guarded by parserMutex

// Returns a copy, so the parser runs outside the lock: a slow parse does not block other readers,
// and replacing the parser leaves a running one intact.
BarcodeMultiFormatReader::QRCodeDataParser currentParser() {
  std::lock_guard lock(parserMutex);
  return qrParser;
}

// The library keeps a QR Code's data codewords only behind an interface it means to retire.
ZXing::ByteArray codewordsOf(const ZXing::Result& r) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return r.rawBytes();
#pragma GCC diagnostic pop
}

std::vector<CGPoint> cornersOf(const ZXing::Result& r) {
  const auto& p = r.position();
  std::vector<CGPoint> points;
  for (const auto& corner : {p.topLeft(), p.topRight(), p.bottomRight(), p.bottomLeft()})
    points.push_back(CGPoint{static_cast<double>(corner.x), static_cast<double>(corner.y)});
  return points;
}

int64_t errorCode(const ZXing::Result& r) {
  switch (r.error().type()) {
    case ZXing::Error::Format: return kBarcodeFormatError;
    case ZXing::Error::Checksum: return kBarcodeChecksumError;
    // A valid symbol in a format our table lacks carries no error and so lands here too, as not
    // found.
    default: return kBarcodeNotFoundError;
  }
}

// A QR Code's text from our data parser; nullopt when it finds a format error.
std::optional<std::string> parsedQRText(const ZXing::Result& r, const std::vector<uint8_t>& codewords,
                                        const BarcodeDecodeHints& hints, bool autoDecodeCharset) {
  auto parser = currentParser();
  if (!parser) return r.text();
  // The version is derived from the codeword count and level; a result of 0 is treated as a format
  // error.
  int version = QRCodeCapacity::versionForDataCodewords(codewords.size(), r.ecLevel());
  if (!version) return std::nullopt;
  auto decoded = parser(codewords, version, r.ecLevel(), hints, autoDecodeCharset);
  if (!decoded) return std::nullopt;
  return decoded->text;
}
}  // namespace

void BarcodeMultiFormatReader::setQRCodeDataParser(QRCodeDataParser parser) {
  std::lock_guard lock(parserMutex);
  qrParser = std::move(parser);
}

std::shared_ptr<BarcodeResult> BarcodeMultiFormatReader::decode(const BarcodeBinaryBitmap& image,
                                                                const BarcodeDecodeHints& hints, NSError* error,
                                                                bool autoDecodeCharset) {
  const auto& source = image.binarizer().luminanceSource();
  // The view borrows the pixels without copying them, so the source has to outlive the loop.
  ZXing::ImageView view(source.matrix().data(), source.width(), source.height(), ZXing::ImageFormat::Lum);
  auto formats = BarcodeLibraryFormats::fromHints(hints);
  int64_t code = kBarcodeNotFoundError;
  // A second pass happens only after a refused QR Code. If that was the one format hinted, the set
  // is now empty and the loop ends with the format error.
  while (source.width() > 0 && source.height() > 0 && !formats.empty()) {
    auto libraryHints = ZXing::DecodeHints()
                            .setFormats(formats)
                            .setTryHarder(hints.tryHarder())
                            .setTryRotate(hints.tryHarder())
                            .setBinarizer(ZXing::Binarizer::LocalAverage);
    if (hints.containsFormat(BarcodeFormat::UPCEANExtension)) libraryHints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
    ZXing::Result r = ZXing::ReadBarcode(view, libraryHints);
    auto format = r.isValid() ? BarcodeLibraryFormats::toReader(r.format()) : std::nullopt;
    if (!format) {
      if (code != kBarcodeFormatError) code = errorCode(r);  // a refused QR Code says more than nothing found
      break;
    }
    auto bytes = codewordsOf(r);
    auto result = std::make_shared<BarcodeResult>();
    result->rawBytes.assign(bytes.begin(), bytes.end());
    result->resultPoints = cornersOf(r);
    result->format = *format;
    if (*format != BarcodeFormat::QRCode) {
      result->text = r.text();
      return result;
    }
    // Only the text comes from the parser; the raw bytes, corners and format stay as the library
    // gave them.
    if (auto text = parsedQRText(r, result->rawBytes, hints, autoDecodeCharset)) {
      result->text = std::move(*text);
      return result;
    }
    // Our parser refused the symbol: the other formats may still find something.
    code = kBarcodeFormatError;
    formats.setFlag(ZXing::BarcodeFormat::QRCode, false);
  }
  if (error) *error = NSError::make(kBarcodeReaderErrorDomain, code);
  return nullptr;
}
