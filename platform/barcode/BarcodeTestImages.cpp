/*
 * Draws barcodes for the tests: text is widened to code points, the library's writer turns it into
 * a grid of modules, and the grid is painted black on white at a whole-number scale. The public
 * functions differ in how they prepare the writer or the text and then share the same encode step.
 * The camera frame goes further and copies a finished code into the middle of a large white
 * picture.
 */
#include "platform/barcode/BarcodeTestImages.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "platform/barcode/BarcodeLibraryFormats.h"
#include "platform/graphics/CGImage.h"

namespace {
std::shared_ptr<CGImage> paint(const ZXing::BitMatrix& modules, int scale) {
  const int w = modules.width() * scale, h = modules.height() * scale;
  // Starts as opaque white, so dark modules need just their three colour bytes cleared and alpha
  // stays 255.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (modules.get(x / scale, y / scale)) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = p[1] = p[2] = 0;
      }
  return CGImage::withPixels(w, h, std::move(rgba));
}

ZXing::MultiFormatWriter writer(BarcodeFormat format) {
  // A format without a library counterpart, such as UPCEANExtension, is drawn as a QR Code.
  auto library = BarcodeLibraryFormats::toLibrary(format).value_or(ZXing::BarcodeFormat::QRCode);
  ZXing::MultiFormatWriter w(library);
  // Linear codes get room for their quiet zones; matrix codes take theirs in modules.
  w.setMargin(library == ZXing::BarcodeFormat::QRCode || library == ZXing::BarcodeFormat::DataMatrix ? 4 : 10);
  return w;
}

// Linear codes are drawn one pixel a module and tall enough to be found.
std::shared_ptr<CGImage> encode(const ZXing::MultiFormatWriter& w, BarcodeFormat format, const std::wstring& text,
                                int scale) {
  bool linear = format != BarcodeFormat::QRCode && format != BarcodeFormat::DataMatrix &&
                format != BarcodeFormat::Aztec && format != BarcodeFormat::PDF417;
  // The 60 rows are enlarged by paint as well: at scale 2 a linear code is 120 pixels tall.
  auto modules = linear ? w.encode(text, 0, 60) : w.encode(text, 0, 0);
  return paint(modules, scale);
}

std::wstring widen(const std::string& utf8) {
  std::wstring out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = utf8[i];
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Strips the length marker from the lead byte, with mask 0x1F, 0x0F or 0x07 for 2, 3 or 4
    // bytes. For C3 A9 this keeps 3, and (3 << 6) | 0x29 gives 0xE9.
    uint32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
    // Stops at the end of the string when a sequence is cut short.
    for (int k = 1; k < len && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    out.push_back(static_cast<wchar_t>(cp));
    i += len;
  }
  return out;
}
}  // namespace

std::shared_ptr<CGImage> BarcodeTestImages::draw(BarcodeFormat format, const std::string& text, int scale) {
  return encode(writer(format), format, widen(text), scale);
}

std::shared_ptr<CGImage> BarcodeTestImages::qrCodeWithBytes(const std::vector<uint8_t>& bytes, int scale) {
  // Characters below 256 are written as single bytes of the default character set, with no ECI.
  std::wstring latin1(bytes.begin(), bytes.end());
  // The bytes bypass widen, which would merge a pair such as C3 A9 into one character.
  return encode(writer(BarcodeFormat::QRCode), BarcodeFormat::QRCode, latin1, scale);
}

std::shared_ptr<CGImage> BarcodeTestImages::qrCodeWithECI(const std::string& text, const std::string& charset,
                                                         int scale) {
  auto w = writer(BarcodeFormat::QRCode);
  w.setEncoding(ZXing::CharacterSetFromString(charset));
  return encode(w, BarcodeFormat::QRCode, widen(text), scale);
}

std::shared_ptr<CGImage> BarcodeTestImages::qrCodeAtLevel(const std::string& text, int ecLevel, int scale) {
  auto w = writer(BarcodeFormat::QRCode);
  w.setEccLevel(ecLevel);
  return encode(w, BarcodeFormat::QRCode, widen(text), scale);
}

std::shared_ptr<CGImage> BarcodeTestImages::cameraFrame(const std::string& text) {
  auto code = draw(BarcodeFormat::QRCode, text, 10);
  const int width = 1080, height = 1920;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 255);
  // The code has to fit the frame, or these offsets turn negative. A symbol of 29 modules, quiet
  // zone included, is 290 pixels wide and starts at 395, 815.
  const int left = (width - code->width()) / 2, top = (height - code->height()) / 2;
  for (int y = 0; y < code->height(); ++y)
    for (int x = 0; x < code->width(); ++x) {
      const auto p = code->pixelAt(x, y);
      const size_t at = (static_cast<size_t>(top + y) * width + (left + x)) * 4;
      for (int c = 0; c < 4; ++c) pixels[at + c] = p[c];
    }
  return CGImage::withPixels(width, height, std::move(pixels));
}
