#pragma once
// One image filter with an optional overlay and block: processing composites the overlay
// over the input, passes the result through the block, then through the filter. Disabled,
// it returns its input. Filters archive themselves as keyed archives ("CoreImageFilter",
// "Enabled", "VectorsData", "Name"); the overlay and the block are never archived. A filter
// keeps per-call state, so one thread uses it at a time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NSError.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"

class CIFilter;
class CIImage;
class UIImage;

class HXFilter : public NSObject {
 public:
  using FilterHandle = std::function<std::shared_ptr<CIImage>(const std::shared_ptr<CIImage>&)>;

  HXFilter() = default;
  ~HXFilter() override;

  static std::shared_ptr<HXFilter> emptyFilter() { return make<HXFilter>(nullptr); }
  static std::shared_ptr<HXFilter> filterWithCIFilter(std::shared_ptr<::CIFilter> filter) { return make<HXFilter>(std::move(filter)); }
  // Null when no filter has that name; the filter starts from its defaults.
  static std::shared_ptr<HXFilter> filterWithCIFilterName(const std::string& name) { return makeNamed<HXFilter>(name); }
  static std::shared_ptr<HXFilter> filterWithAffineTransform(const CGAffineTransform& transform);
  static std::shared_ptr<HXFilter> filterWithCIImage(std::shared_ptr<CIImage> overlay);
  static std::shared_ptr<HXFilter> filterWithBlock(FilterHandle block);
  // A filter (or composite) from a keyed archive. Archives are read with an allow-list of
  // the filter classes and plain values: an unreadable or malformed archive answers null
  // with "HXFilterUnarchiver" 200 and the reason; a root that is no filter, "HXFilterDomain"
  // 200 "Invalid serialized class type".
  static std::shared_ptr<HXFilter> filterWithData(const std::vector<uint8_t>& data, NSError* error = nullptr);
  // Null when the file cannot be read.
  static std::shared_ptr<HXFilter> filterWithContentsOfURL(const std::string& path);

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  const std::shared_ptr<::CIFilter>& CIFilter() const { return ciFilter_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::shared_ptr<CIImage>& overlayImage() const { return overlayImage_; }
  void setOverlayImage(std::shared_ptr<CIImage> image) { overlayImage_ = std::move(image); }
  const FilterHandle& filterHandle() const { return filterHandle_; }
  void setFilterHandle(FilterHandle block) { filterHandle_ = std::move(block); }
  // No filter and no overlay (a block alone counts as empty).
  virtual bool isEmpty() const;

  std::shared_ptr<CIImage> imageByProcessingImage(const std::shared_ptr<CIImage>& image) {
    return imageByProcessingImage(image, 0);
  }
  virtual std::shared_ptr<CIImage> imageByProcessingImage(const std::shared_ptr<CIImage>& image, double time);
  std::shared_ptr<UIImage> UIImageByProcessingUIImage(const std::shared_ptr<UIImage>& image) {
    return UIImageByProcessingUIImage(image, 0);
  }
  // Rendered through the filters' one shared context; null when processing gives nothing.
  std::shared_ptr<UIImage> UIImageByProcessingUIImage(const std::shared_ptr<UIImage>& image, double time);
  // Each frame at its index as the time; one frame failing gives the first frame, filtered.
  std::shared_ptr<UIImage> UIImageByProcessingAnimatedUIImage(const std::shared_ptr<UIImage>& image);
  virtual void resetToDefaults();

  // Written atomically; false with the write's error.
  bool writeToFile(const std::string& path, NSError* error = nullptr) const;
  virtual std::shared_ptr<HXFilter> copy() const;
  // The archive form ({"$class": ..., fields}) of this filter.
  virtual nlohmann::json encodeWithCoder() const;

 protected:
  template <class T>
  static std::shared_ptr<T> make(std::shared_ptr<::CIFilter> filter) {
    auto made = std::make_shared<T>();
    made->initWithCIFilter(std::move(filter));
    return made;
  }
  template <class T>
  static std::shared_ptr<T> makeNamed(const std::string& name) {
    auto filter = namedCIFilter(name);
    return filter ? make<T>(std::move(filter)) : nullptr;
  }
  static std::shared_ptr<::CIFilter> namedCIFilter(const std::string& name);
  void initWithCIFilter(std::shared_ptr<::CIFilter> filter);
  // Decodes the base fields; false for a malformed entry.
  bool initWithCoder(const nlohmann::json& coded);
  // The overlay, block and filter steps, for composites to run after their sub-filters.
  std::shared_ptr<CIImage> processOwnSteps(std::shared_ptr<CIImage> image);
  void copyInto(HXFilter& copy) const;

 private:
  friend class HXFilterDecoder;
  bool enabled_ = true;
  std::shared_ptr<::CIFilter> ciFilter_;
  std::string name_;
  std::shared_ptr<CIImage> overlayImage_;
  FilterHandle filterHandle_;
};
