#pragma once
// Image filters by name, for exactly the filters the media editors use: "CIGaussianBlur",
// "CIPixellate", "CILinearToSRGBToneCurve", "CISRGBToneCurveToLinear", the eight
// "CIPhotoEffect..." filters, "CIColorInvert", "CIColorMonochrome" and "CIAffineTransform";
// other names give no filter. docs/architecture.md writes down what the open ones do.
// Inputs are key-value pairs; the output is computed when asked for. One thread at a time;
// copies are independent.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CIVector.h"

class CIImage;

inline constexpr const char* kCIInputImageKey = "inputImage";
inline constexpr const char* kCIOutputImageKey = "outputImage";
inline constexpr const char* kCIInputRadiusKey = "inputRadius";
inline constexpr const char* kCIInputScaleKey = "inputScale";
inline constexpr const char* kCIInputCenterKey = "inputCenter";
inline constexpr const char* kCIInputColorKey = "inputColor";
inline constexpr const char* kCIInputIntensityKey = "inputIntensity";
inline constexpr const char* kCIInputTransformKey = "inputTransform";
inline constexpr const char* kCIAttributeFilterName = "CIAttributeFilterName";
inline constexpr const char* kCIAttributeFilterDisplayName = "CIAttributeFilterDisplayName";

// An input's value: nothing, a number, a vector, an affine transform or an image.
using CIFilterValue = std::variant<std::monostate, double, CIVector, CGAffineTransform, std::shared_ptr<CIImage>>;

class CIFilter {
 public:
  struct Definition;

  // Null for a name this layer does not know. Inputs start unset; setDefaults fills them.
  static std::shared_ptr<CIFilter> filterWithName(const std::string& name);

  const std::string& name() const;
  // kCIAttributeFilterName or kCIAttributeFilterDisplayName; empty for other keys.
  std::string attribute(const std::string& key) const;
  // The input keys in the filter's order, the image first.
  std::vector<std::string> inputKeys() const;
  void setDefaults();
  // Keys the filter does not have are ignored.
  void setValue(const CIFilterValue& value, const std::string& key);
  CIFilterValue valueForKey(const std::string& key) const;
  // Null without an input image.
  std::shared_ptr<CIImage> outputImage() const;
  std::shared_ptr<CIFilter> copy() const { return std::make_shared<CIFilter>(*this); }

  // Keyed coding: the name and the number and transform inputs (vectors and images are not
  // archived, as on the platform). Null for an unknown name or a malformed value.
  nlohmann::json encodeWithCoder() const;
  static std::shared_ptr<CIFilter> initWithCoder(const nlohmann::json& coded);
  static constexpr const char* kClassName = "CIFilter";

  explicit CIFilter(const Definition& definition);

 private:
  const Definition* definition_;
  std::vector<std::pair<std::string, CIFilterValue>> inputs_;
};
