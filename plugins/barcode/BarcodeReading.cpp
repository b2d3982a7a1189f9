/*
 * Connects the reader to the plugins' QR text parsing: one call adds the reader class to the table
 * and installs a callback that passes its arguments on to the parser.
 */
#include "plugins/barcode/BarcodeReading.h"

#include "platform/barcode/BarcodeMultiFormatReader.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/barcode/QRBitStreamParser.h"

void registerBarcodeReading(ClassTable& table) {
  table.add<BarcodeMultiFormatReader>("BarcodeMultiFormatReader");
  BarcodeMultiFormatReader::setQRCodeDataParser([](const std::vector<uint8_t>& codewords, int version,
                                                   const std::string& ecLevel, const BarcodeDecodeHints& hints,
                                                   bool autoDecodeCharset) {
    // With nullptr for the error, a failed parse shows only as an empty result.
    return QRBitStreamParser::decode(codewords, version, ecLevel, hints, nullptr, autoDecodeCharset);
  });
}
