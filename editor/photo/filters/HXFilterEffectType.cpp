/*
 * Two parallel tables, indexed by type - 1, turn an effect number into a display name and an image
 * filter name. A picture's path runs from number to filter name to filter to processed image. A
 * number outside the tables becomes "no name", then a null filter, and at the end the caller's own
 * image.
 */
#include "editor/photo/filters/HXFilterEffectType.h"

#include <algorithm>
#include <array>

#include "editor/photo/filters/HXFilter.h"
#include "editor/photo/filters/HXMutableFilter.h"

namespace {
// The order is the type numbering and must match kFilterNames entry for entry: type 5 is "Mono"
// here and CIPhotoEffectMono there.
constexpr std::array<const char*, 12> kNames = {"Curve", "Chrome", "Fade",     "Instant", "Mono",   "Noir",
                                                "Process", "Tonal", "Transfer", "Linear", "Invert", "Monochrome"};
constexpr std::array<const char*, 12> kFilterNames = {
    "CILinearToSRGBToneCurve", "CIPhotoEffectChrome",  "CIPhotoEffectFade",     "CIPhotoEffectInstant",
    "CIPhotoEffectMono",       "CIPhotoEffectNoir",    "CIPhotoEffectProcess",  "CIPhotoEffectTonal",
    "CIPhotoEffectTransfer",   "CISRGBToneCurveToLinear", "CIColorInvert",      "CIColorMonochrome"};

// Must hold before type - 1 is used as an index; the type is signed, so negative numbers fail here
// too.
bool inTable(HXFilterEffectType type) { return type >= 1 && type <= 12; }
}  // namespace

std::string HXFilterNameForEffectType(HXFilterEffectType type) { return inTable(type) ? kNames[type - 1] : "Original"; }

std::optional<std::string> HXCIFilterNameForEffectType(HXFilterEffectType type) {
  if (!inTable(type)) return std::nullopt;
  return kFilterNames[type - 1];
}

std::shared_ptr<HXFilter> HXFilterForCIFilterNames(const std::string& names) {
  const auto bar = names.find('|');
  if (bar == std::string::npos) return HXFilter::filterWithCIFilterName(names);
  auto composite = HXMutableFilter::filterWithCIFilterName(names.substr(0, bar));
  if (!composite) return nullptr;
  for (size_t start = bar + 1; start <= names.size();) {
    // After the last bar find gives npos, the largest size_t, so min cuts the name at the end of
    // the string; start then becomes size + 1 and the loop ends.
    const auto end = std::min(names.find('|', start), names.size());
    // addSubFilter ignores a name that gives no filter, so no empty entry joins the list.
    composite->addSubFilter(HXFilter::filterWithCIFilterName(names.substr(start, end - start)));
    start = end + 1;
  }
  return composite;
}

std::shared_ptr<HXFilter> HXFilterForEffectType(HXFilterEffectType type) {
  auto name = HXCIFilterNameForEffectType(type);
  return name ? HXFilterForCIFilterNames(*name) : nullptr;
}

std::shared_ptr<UIImage> HXFilterImageForEffectType(const std::shared_ptr<UIImage>& image, HXFilterEffectType type) {
  auto filter = HXFilterForEffectType(type);
  return filter ? filter->UIImageByProcessingUIImage(image) : image;
}
