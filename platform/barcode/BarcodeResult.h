#pragma once
// What a reader found: the text, the symbol's raw bytes (a QR Code's data codewords), the
// points where it was found in the image (the four corners, for a matrix code), the format.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/barcode/BarcodeFormat.h"
#include "platform/graphics/CGGeometry.h"

struct BarcodeResult {
  std::string text;
  std::vector<uint8_t> rawBytes;
  std::vector<CGPoint> resultPoints;
  BarcodeFormat format = BarcodeFormat::QRCode;
};
