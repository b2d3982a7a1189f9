/*
 * A fixed table of definitions maps each filter name to its default inputs and to a function that
 * computes the output. A filter object is a pointer into that table plus its own list of input
 * values, which start unset and can be filled from the defaults, by key or from an archive. Asking
 * for the output hands the filter to its function, which reads the inputs at that moment; nothing
 * is cached, so a later change of input shows in the next output.
 */
#include "platform/graphics/CIFilter.h"

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/graphics/CIFilterKernels.h"
#include "platform/graphics/CIImage.h"

using nlohmann::json;

// The part shared by all filters of one name. Filters keep a bare pointer to it, so a definition
// must outlive them and stay at its address.
struct CIFilter::Definition {
  std::string name;
  std::string displayName;
  // Inputs after the image, with their defaults.
  std::vector<std::pair<std::string, CIFilterValue>> defaults;
  // Called with an image that is known to exist. The filter is passed along so that the function
  // can look up its other inputs.
  std::function<std::shared_ptr<CIImage>(const CIImage&, const CIFilter&)> apply;
};

namespace {

// An unset input, or one holding another type, reads as 0 and not as the filter's default. A blur
// whose defaults were never set therefore has radius 0 and leaves the image unblurred.
double numberOf(const CIFilter& f, const char* key) {
  auto v = f.valueForKey(key);
  return std::holds_alternative<double>(v) ? std::get<double>(v) : 0;
}
CIVector vectorOf(const CIFilter& f, const char* key) {
  auto v = f.valueForKey(key);
  return std::holds_alternative<CIVector>(v) ? std::get<CIVector>(v) : CIVector{};
}

std::vector<CIFilter::Definition> makeDefinitions() {
  using D = CIFilter::Definition;
  std::vector<D> out = {
      {"CIGaussianBlur", "Gaussian Blur", {{kCIInputRadiusKey, 10.0}},
       [](const CIImage& in, const CIFilter& f) { return CIApplyGaussianBlur(in, numberOf(f, kCIInputRadiusKey)); }},
      {"CIPixellate", "Pixellate", {{kCIInputCenterKey, CIVector{150, 150}}, {kCIInputScaleKey, 8.0}},
       [](const CIImage& in, const CIFilter& f) {
         return CIApplyPixellate(in, vectorOf(f, kCIInputCenterKey), numberOf(f, kCIInputScaleKey));
       }},
      {"CILinearToSRGBToneCurve", "Linear to sRGB Tone Curve", {},
       [](const CIImage& in, const CIFilter&) { return CIApplyLinearToSRGB(in); }},
      {"CISRGBToneCurveToLinear", "sRGB Tone Curve to Linear", {},
       [](const CIImage& in, const CIFilter&) { return CIApplySRGBToLinear(in); }},
      {"CIColorInvert", "Color Invert", {}, [](const CIImage& in, const CIFilter&) { return CIApplyInvert(in); }},
      {"CIColorMonochrome", "Color Monochrome",
       {{kCIInputColorKey, CIVector{0.6, 0.45, 0.3, 1.0}}, {kCIInputIntensityKey, 1.0}},
       [](const CIImage& in, const CIFilter& f) {
         return CIApplyMonochrome(in, vectorOf(f, kCIInputColorKey), numberOf(f, kCIInputIntensityKey));
       }},
      {"CIAffineTransform", "Affine Transform", {{kCIInputTransformKey, CGAffineTransformIdentity}},
       [](const CIImage& in, const CIFilter& f) {
         // An unset or differently typed transform counts as the identity, so the image keeps its
         // placement.
         auto v = f.valueForKey(kCIInputTransformKey);
         return in.imageByApplyingTransform(std::holds_alternative<CGAffineTransform>(v) ? std::get<CGAffineTransform>(v)
                                                                                         : CGAffineTransformIdentity);
       }},
  };
  // The short name is used twice: "Noir" completes the public name "CIPhotoEffectNoir" and is also
  // the key the kernel looks up. The function captures only the pointer, which works because
  // string literals last as long as the program.
  for (const char* effect : {"Chrome", "Fade", "Instant", "Mono", "Noir", "Process", "Tonal", "Transfer"}) {
    out.push_back({std::string("CIPhotoEffect") + effect, std::string("Photo Effect ") + effect, {},
                   [effect](const CIImage& in, const CIFilter&) { return CIApplyPhotoEffect(in, effect); }});
  }
  return out;
}

const std::vector<CIFilter::Definition>& definitions() {
  // Built on first use and constant from then on, so its elements never move and the pointers held
  // by filters stay valid.
  static const std::vector<CIFilter::Definition> all = makeDefinitions();
  return all;
}

json codedTransform(const CGAffineTransform& t) { return json::array({t.a, t.b, t.c, t.d, t.tx, t.ty}); }

}  // namespace

CIFilter::CIFilter(const Definition& definition) : definition_(&definition) {
  // The image goes first because the order of this list is the order in which the keys are
  // reported. Only the keys of the defaults are taken over here; their values wait for
  // setDefaults.
  inputs_.emplace_back(kCIInputImageKey, std::monostate{});
  for (const auto& [key, value] : definition.defaults) inputs_.emplace_back(key, std::monostate{});
}

std::shared_ptr<CIFilter> CIFilter::filterWithName(const std::string& name) {
  for (const auto& d : definitions())
    if (d.name == name) return std::make_shared<CIFilter>(d);
  return nullptr;
}

const std::string& CIFilter::name() const { return definition_->name; }

std::string CIFilter::attribute(const std::string& key) const {
  if (key == kCIAttributeFilterName) return definition_->name;
  if (key == kCIAttributeFilterDisplayName) return definition_->displayName;
  return {};
}

std::vector<std::string> CIFilter::inputKeys() const {
  std::vector<std::string> keys;
  for (const auto& input : inputs_) keys.push_back(input.first);
  return keys;
}

void CIFilter::setDefaults() {
  // Values set earlier are overwritten, so call this before setting inputs of your own. The image
  // has no default and is left as it is.
  for (const auto& [key, value] : definition_->defaults) setValue(value, key);
}

void CIFilter::setValue(const CIFilterValue& value, const std::string& key) {
  for (auto& input : inputs_)
    if (input.first == key) input.second = value;
}

CIFilterValue CIFilter::valueForKey(const std::string& key) const {
  for (const auto& input : inputs_)
    if (input.first == key) return input.second;
  // An unknown key and an unset input give the same answer, so a caller cannot tell them apart by
  // the value.
  return std::monostate{};
}

std::shared_ptr<CIImage> CIFilter::outputImage() const {
  auto in = valueForKey(kCIInputImageKey);
  // Two checks are needed: the input may hold no image at all, or it may hold an image pointer
  // that is null.
  if (!std::holds_alternative<std::shared_ptr<CIImage>>(in)) return nullptr;
  const auto& image = std::get<std::shared_ptr<CIImage>>(in);
  return image ? definition_->apply(*image, *this) : nullptr;
}

json CIFilter::encodeWithCoder() const {
  json coded = {{"$class", kClassName}, {"CIFilterName", name()}};
  // Inputs of other types, unset ones included, leave no key behind, and decoding then finds them
  // unset.
  for (const auto& [key, value] : inputs_) {
    if (std::holds_alternative<double>(value)) coded[key] = std::get<double>(value);
    if (std::holds_alternative<CGAffineTransform>(value)) coded[key] = codedTransform(std::get<CGAffineTransform>(value));
  }
  return coded;
}

std::shared_ptr<CIFilter> CIFilter::initWithCoder(const json& coded) {
  if (!coded.is_object()) return nullptr;
  auto name = coded.find("CIFilterName");
  if (name == coded.end() || !name->is_string()) return nullptr;
  auto filter = filterWithName(name->get<std::string>());
  if (!filter) return nullptr;
  // The walk is over the filter's own keys, so extra keys in the archive are ignored. Defaults are
  // not applied: a key missing from the archive stays unset.
  for (auto& [key, value] : filter->inputs_) {
    auto it = coded.find(key);
    if (it == coded.end()) continue;
    // The form of the value decides the type stored: a number, or an array of exactly six numbers
    // in the order codedTransform writes them.
    if (it->is_number()) {
      value = it->get<double>();
    } else if (it->is_array() && it->size() == 6 &&
               std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_number(); })) {
      const auto& t = *it;
      value = CGAffineTransform{t[0].get<double>(), t[1].get<double>(), t[2].get<double>(),
                                t[3].get<double>(), t[4].get<double>(), t[5].get<double>()};
    } else {
      // One value of another form, JSON null included, rejects the whole archive, so no
      // half-filled filter is returned.
      return nullptr;
    }
  }
  return filter;
}
