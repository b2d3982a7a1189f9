#pragma once
// The system's feature detector, of the QR Code type: finds QR Codes in a picture and
// answers their message texts. It looks at the picture in black and white (the local
// average of BarcodeHybridBinarizer), trying hard and in every rotation. Any thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/CGGeometry.h"

class CGImage;

inline constexpr const char* CIDetectorTypeQRCode = "CIDetectorTypeQRCode";
inline constexpr const char* CIDetectorAccuracyHigh = "CIDetectorAccuracyHigh";

struct CIQRCodeFeature {
  std::string messageString;
  CGRect bounds{};  // in the picture's pixels
};

class CIDetector {
 public:
  // Null for a type other than CIDetectorTypeQRCode. The accuracy is always high.
  static std::shared_ptr<CIDetector> detectorOfType(const std::string& type, const std::string& accuracy);
  // The codes found, in the order the library finds them.
  std::vector<CIQRCodeFeature> featuresInImage(const CGImage& image) const;
};
