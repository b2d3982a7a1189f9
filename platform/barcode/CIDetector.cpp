/*
 * Turns a picture into QR Code texts with their bounding boxes. The binarizer decides black or
 * white for each pixel, the result is copied into a byte image, and ZXing reads the codes from
 * that. The detector has no fields, so calls share nothing.
 */
#include "platform/barcode/CIDetector.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>

#include "platform/barcode/BarcodeHybridBinarizer.h"
#include "platform/barcode/BarcodeLuminanceSource.h"
#include "platform/graphics/CGImage.h"

std::shared_ptr<CIDetector> CIDetector::detectorOfType(const std::string& type, const std::string&) {
  if (type != CIDetectorTypeQRCode) return nullptr;
  return std::make_shared<CIDetector>();
}

std::vector<CIQRCodeFeature> CIDetector::featuresInImage(const CGImage& image) const {
  // An empty picture ends here, before a binarizer or a zero-sized view is built from it.
  if (image.width() <= 0 || image.height() <= 0) return {};
  BarcodeHybridBinarizer binarizer(BarcodeLuminanceSource::fromImage(image));
  std::vector<uint8_t> blackAndWhite(binarizer.blackMatrix().size());
  // The matrix marks black as nonzero, but in a Lum view dark is 0, so the values are flipped: 1
  // becomes 0 and 0 becomes 255.
  std::transform(binarizer.blackMatrix().begin(), binarizer.blackMatrix().end(), blackAndWhite.begin(),
                 [](uint8_t black) { return black ? 0 : 255; });
  // The view only borrows the buffer, so blackAndWhite has to live until ReadBarcodes returns.
  ZXing::ImageView view(blackAndWhite.data(), image.width(), image.height(), ZXing::ImageFormat::Lum);
  auto hints = ZXing::DecodeHints()
                   .setFormats(ZXing::BarcodeFormat::QRCode)
                   .setBinarizer(ZXing::Binarizer::BoolCast)
                   .setTryHarder(true)
                   .setTryRotate(true);
  std::vector<CIQRCodeFeature> features;
  for (const auto& r : ZXing::ReadBarcodes(view, hints)) {
    if (!r.isValid()) continue;
    const auto& p = r.position();
    // A turned code has slanted sides, so the box spans the extremes of all four corners: x values
    // 10, 50, 12 and 48 give x 10 and width 40.
    int minX = std::min({p.topLeft().x, p.topRight().x, p.bottomLeft().x, p.bottomRight().x});
    int maxX = std::max({p.topLeft().x, p.topRight().x, p.bottomLeft().x, p.bottomRight().x});
    int minY = std::min({p.topLeft().y, p.topRight().y, p.bottomLeft().y, p.bottomRight().y});
    int maxY = std::max({p.topLeft().y, p.topRight().y, p.bottomLeft().y, p.bottomRight().y});
    features.push_back({r.text(), CGRect{{double(minX), double(minY)}, {double(maxX - minX), double(maxY - minY)}}});
  }
  return features;
}
