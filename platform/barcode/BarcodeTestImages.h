#pragma once
// Barcodes drawn by the barcode library's writer, for tests to read back: black modules on
// white, `scale` pixels a module, with a quiet zone. Any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/barcode/BarcodeFormat.h"

class CGImage;

class BarcodeTestImages {
 public:
  // The text (UTF-8) in the format; a QR Code or PDF417 holds it as the library chooses.
  static std::shared_ptr<CGImage> draw(BarcodeFormat format, const std::string& text, int scale = 4);
  // A QR Code of one byte segment holding exactly these bytes, with no ECI.
  static std::shared_ptr<CGImage> qrCodeWithBytes(const std::vector<uint8_t>& bytes, int scale = 4);
  // A QR Code whose byte segment is the text in the character set ("GB18030", "Shift_JIS",
  // ...), an ECI naming it first.
  static std::shared_ptr<CGImage> qrCodeWithECI(const std::string& text, const std::string& charset, int scale = 4);
  // What a camera held upright sees: the QR Code of the text, 10 pixels a module, in the
  // middle of a white 1080 x 1920 picture (so a scan view's crop window holds it).
  static std::shared_ptr<CGImage> cameraFrame(const std::string& text);
  // A QR Code of the text at an error-correction level 0 to 8 (L to H).
  static std::shared_ptr<CGImage> qrCodeAtLevel(const std::string& text, int ecLevel, int scale = 4);
};
