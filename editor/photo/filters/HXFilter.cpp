/*
 * Builds, runs and archives image filters. Processing works on CIImages in processOwnSteps; the
 * UIImage methods wrap it by converting the input, rendering the result through one shared context
 * and putting scale and orientation back. Writing turns a filter into JSON with encodeWithCoder
 * and then into archive bytes. Reading goes the other way: filterWithData unpacks the bytes
 * against a list of allowed classes, and HXFilterDecoder picks the class and lets initWithCoder
 * check and fill the fields.
 */
#include "editor/photo/filters/HXFilter.h"

#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "editor/photo/filters/HXContext.h"
#include "editor/photo/filters/HXMutableFilter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/NSKeyedUnarchiver.h"
#include "platform/graphics/CIContext.h"
#include "platform/graphics/CIFilter.h"
#include "platform/graphics/CIImage.h"
#include "platform/ui/UIImage.h"

using nlohmann::json;

namespace {

constexpr const char* kHXFilterClass = "HXFilter";
constexpr const char* kHXMutableFilterClass = "HXMutableFilter";
constexpr int64_t kInvalidArchive = 200;

// The one render context every filter's UIImage output goes through, made once.
const std::shared_ptr<HXContext>& sharedRenderContext() {
  // The flag makes racing first calls wait for a single creation, so they all get the same
  // context.
  static std::once_flag once;
  static std::shared_ptr<HXContext> context;
  std::call_once(once, [] { context = HXContext::contextWithType(HXContextTypeDefault); });
  return context;
}

NSError unarchiverError(const std::string& reason) { return NSError::make("HXFilterUnarchiver", kInvalidArchive, reason); }

}  // namespace

// Turns the archive form back into filters, refusing anything malformed.
class HXFilterDecoder {
 public:
  // Calls itself for sub-filters, so composites may nest. A failure at any depth is passed up
  // unchanged and no partial filter is returned.
  static Result<std::shared_ptr<HXFilter>> decode(const json& coded) {
    // A root that is no object, or has no "$class", becomes a JSON null here. That equals neither
    // class name, so it ends in the "Invalid serialized class type" error.
    const auto cls = coded.is_object() && coded.contains("$class") ? coded["$class"] : json();
    if (cls == kHXMutableFilterClass) {
      auto filter = std::make_shared<HXMutableFilter>();
      if (!filter->initWithCoder(coded)) return unarchiverError("The filter archive is malformed.");
      if (auto subs = coded.find("SubFilters"); subs != coded.end()) {
        if (!subs->is_array()) return unarchiverError("The filter archive's sub-filters are malformed.");
        std::vector<std::shared_ptr<HXFilter>> list;
        for (const auto& item : *subs) {
          auto sub = decode(item);
          if (!sub) return sub;
          list.push_back(sub.value());
        }
        // Assigned only after each entry has decoded, in archive order. An archive without
        // "SubFilters" is accepted and leaves the list as it was made.
        filter->subFilters_ = std::move(list);
      }
      return std::shared_ptr<HXFilter>(filter);
    }
    if (cls == kHXFilterClass) {
      auto filter = std::make_shared<HXFilter>();
      if (!filter->initWithCoder(coded)) return unarchiverError("The filter archive is malformed.");
      return filter;
    }
    return NSError::make("HXFilterDomain", kInvalidArchive, "Invalid serialized class type");
  }
};

HXFilter::~HXFilter() = default;

std::shared_ptr<::CIFilter> HXFilter::namedCIFilter(const std::string& name) {
  // An unknown name gives null, which makeNamed passes on to its caller.
  auto filter = ::CIFilter::filterWithName(name);
  if (filter) filter->setDefaults();
  return filter;
}

void HXFilter::initWithCIFilter(std::shared_ptr<::CIFilter> filter) {
  // Resets the filter, name and enabled flag but leaves the overlay and block alone. The name
  // comes from the filter's display name, and is empty without a filter.
  enabled_ = true;
  ciFilter_ = std::move(filter);
  name_ = ciFilter_ ? ciFilter_->attribute(kCIAttributeFilterDisplayName) : std::string();
}

std::shared_ptr<HXFilter> HXFilter::filterWithAffineTransform(const CGAffineTransform& transform) {
  auto filter = namedCIFilter("CIAffineTransform");
  filter->setValue(transform, kCIInputTransformKey);
  return filterWithCIFilter(std::move(filter));
}

std::shared_ptr<HXFilter> HXFilter::filterWithCIImage(std::shared_ptr<CIImage> overlay) {
  auto filter = emptyFilter();
  filter->setOverlayImage(std::move(overlay));
  return filter;
}

std::shared_ptr<HXFilter> HXFilter::filterWithBlock(FilterHandle block) {
  auto filter = emptyFilter();
  filter->setFilterHandle(std::move(block));
  return filter;
}

std::shared_ptr<HXFilter> HXFilter::filterWithData(const std::vector<uint8_t>& data, NSError* error) {
  static const std::set<std::string> classes = {kHXFilterClass, kHXMutableFilterClass, ::CIFilter::kClassName, "CIVector"};
  auto root = unarchivedObjectOfClasses(classes, data);
  if (!root) {
    if (error) *error = unarchiverError(root.error().localizedDescription());
    return nullptr;
  }
  // The class list above says nothing about the shape of the data, so the fields are checked
  // separately here.
  auto filter = HXFilterDecoder::decode(root.value());
  if (!filter) {
    if (error) *error = filter.error();
    return nullptr;
  }
  return filter.value();
}

std::shared_ptr<HXFilter> HXFilter::filterWithContentsOfURL(const std::string& path) {
  auto bytes = readFileBytes(path);
  // No error is passed on, so an unreadable file and a malformed archive both answer null.
  return bytes ? filterWithData(*bytes) : nullptr;
}

bool HXFilter::isEmpty() const { return !ciFilter_ && !overlayImage_; }

// The order is overlay, block, filter, and each step gets the result of the one before. With no
// input the overlay itself becomes the picture; with no overlay either, the block is called with
// null and must cope with it.
std::shared_ptr<CIImage> HXFilter::processOwnSteps(std::shared_ptr<CIImage> image) {
  if (overlayImage_) image = image ? overlayImage_->imageByCompositingOverImage(*image) : overlayImage_;
  if (filterHandle_) image = filterHandle_(image);
  if (!ciFilter_) return image;
  ciFilter_->setValue(image, kCIInputImageKey);
  auto out = ciFilter_->outputImage();
  ciFilter_->setValue(std::shared_ptr<CIImage>(), kCIInputImageKey);  // hold no picture between calls
  return out;
}

// The time is ignored here; it is a parameter so that overrides can use it.
std::shared_ptr<CIImage> HXFilter::imageByProcessingImage(const std::shared_ptr<CIImage>& image, double) {
  if (!enabled_) return image;
  return processOwnSteps(image);
}

std::shared_ptr<UIImage> HXFilter::UIImageByProcessingUIImage(const std::shared_ptr<UIImage>& image, double time) {
  // The input is the stored bitmap without its orientation, which is why the result gets the
  // source's scale and orientation back at the end. A null image still runs the filter, since an
  // overlay or block can supply a picture.
  auto input = image ? CIImage::imageWithCGImage(image->CGImage()) : nullptr;
  auto output = imageByProcessingImage(input, time);
  if (!output) return nullptr;
  // Rendering the output's own extent lets the result differ in size from the input, as when a
  // filter enlarges the picture.
  auto pixels = sharedRenderContext()->CIContext()->createCGImage(*output, output->extent());
  if (!pixels) return nullptr;
  if (!image) return UIImage::imageWithCGImage(pixels);
  return UIImage::imageWithCGImage(pixels, image->scale(), image->imageOrientation());
}

std::shared_ptr<UIImage> HXFilter::UIImageByProcessingAnimatedUIImage(const std::shared_ptr<UIImage>& image) {
  if (!image || image->images().empty()) return UIImageByProcessingUIImage(image);
  const auto& frames = image->images();
  std::vector<std::shared_ptr<UIImage>> results;
  // Failed frames are left out, so the count tells whether any failed: 9 results from 10 frames
  // drop the animation and give frame 0 alone, filtered at time 0. Frame 3 is processed at time 3,
  // an index and not seconds.
  for (size_t i = 0; i < frames.size(); ++i)
    if (auto frame = UIImageByProcessingUIImage(frames[i], double(i))) results.push_back(frame);
  if (results.size() == frames.size()) return UIImage::animatedImageWithImages(results, image->duration());
  return UIImageByProcessingUIImage(frames.front());
}

void HXFilter::resetToDefaults() {
  if (ciFilter_) ciFilter_->setDefaults();
}

bool HXFilter::writeToFile(const std::string& path, NSError* error) const {
  // encodeWithCoder is virtual, so a subclass writes its own form through this same method.
  auto bytes = archivedDataWithRootObject(encodeWithCoder(), true);
  if (!bytes) {
    if (error) *error = bytes.error();
    return false;
  }
  if (writeFileAtomically(path, bytes.value().data(), bytes.value().size())) return true;
  if (error) *error = NSError::make("NSCocoaErrorDomain", 512, "The file couldn't be saved.");
  return false;
}

// Fills the base fields only; a subclass has to copy its own. The fields are set after the reset,
// which would otherwise wipe the name and enabled flag.
void HXFilter::copyInto(HXFilter& copy) const {
  copy.initWithCIFilter(nullptr);
  copy.name_ = name_;
  // The copy needs its own CIFilter because processing sets the input image on it, and two filters
  // sharing one would overwrite each other's input.
  copy.ciFilter_ = ciFilter_ ? ciFilter_->copy() : nullptr;
  copy.enabled_ = enabled_;
  copy.filterHandle_ = filterHandle_;
  copy.overlayImage_ = overlayImage_;  // shared, as the platform's copy keeps it
}

std::shared_ptr<HXFilter> HXFilter::copy() const {
  auto made = std::make_shared<HXFilter>();
  copyInto(*made);
  return made;
}

json HXFilter::encodeWithCoder() const {
  json coded = {{"$class", kHXFilterClass}, {"Enabled", enabled_}};
  json vectors = json::array();
  if (ciFilter_) {
    coded["CoreImageFilter"] = ciFilter_->encodeWithCoder();
    // Vector inputs are written as a key followed by its components: inputCenter at (150, 100)
    // becomes ["inputCenter", 150, 100]. Inputs of other kinds are skipped here and left to the
    // CIFilter's own encoding.
    for (const auto& key : ciFilter_->inputKeys()) {
      auto value = ciFilter_->valueForKey(key);
      if (!std::holds_alternative<CIVector>(value)) continue;
      json entry = json::array({key});
      for (double v : std::get<CIVector>(value).values()) entry.push_back(v);
      vectors.push_back(std::move(entry));
    }
  }
  coded["VectorsData"] = std::move(vectors);
  if (!name_.empty()) coded["Name"] = name_;
  return coded;
}

// On false the object may be partly filled, so the caller must discard it, as the decoder does.
bool HXFilter::initWithCoder(const json& coded) {
  initWithCIFilter(nullptr);
  if (auto f = coded.find("CoreImageFilter"); f != coded.end()) {
    ciFilter_ = ::CIFilter::initWithCoder(*f);
    if (!ciFilter_) return false;
  }
  auto enabled = coded.find("Enabled");
  // A missing flag means disabled. Numbers count as flags, so 1 gives true and 0 false; any other
  // kind of value, such as the string "true", gives false and no error.
  enabled_ = enabled != coded.end() && (enabled->is_boolean() ? enabled->get<bool>()
                                                              : enabled->is_number() && enabled->get<double>() != 0);
  if (auto vectors = coded.find("VectorsData"); vectors != coded.end()) {
    if (!vectors->is_array()) return false;
    for (const auto& entry : *vectors) {
      // A key followed by the vector's components.
      if (!entry.is_array() || entry.empty() || !entry[0].is_string()) return false;
      std::vector<double> values;
      for (size_t i = 1; i < entry.size(); ++i) {
        if (!entry[i].is_number()) return false;
        values.push_back(entry[i].get<double>());
      }
      // Runs after the CIFilter is decoded, so these vectors replace the values it came with.
      // Without a filter the entries are still checked, then dropped.
      if (ciFilter_) ciFilter_->setValue(CIVector::vectorWithValues(values.data(), values.size()), entry[0].get<std::string>());
    }
  }
  // A missing name, or one that is not a string, does not fail the decode: the name then comes
  // from the decoded CIFilter, or stays empty without one.
  if (auto name = coded.find("Name"); name != coded.end() && name->is_string()) name_ = name->get<std::string>();
  else name_ = ciFilter_ ? ciFilter_->attribute(kCIAttributeFilterName) : std::string();
  return true;
}
