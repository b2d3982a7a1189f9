#pragma once
// A filter that first runs its sub-filters in order, then its own overlay, block and
// filter. Archived with "SubFilters" beside the base keys. One thread at a time.
#include "editor/photo/filters/HXFilter.h"

class HXMutableFilter : public HXFilter {
 public:
  static std::shared_ptr<HXMutableFilter> emptyFilter() { return make<HXMutableFilter>(nullptr); }
  static std::shared_ptr<HXMutableFilter> filterWithCIFilter(std::shared_ptr<::CIFilter> filter) {
    return make<HXMutableFilter>(std::move(filter));
  }
  static std::shared_ptr<HXMutableFilter> filterWithCIFilterName(const std::string& name) {
    return makeNamed<HXMutableFilter>(name);
  }
  static std::shared_ptr<HXMutableFilter> filterWithFilters(const std::vector<std::shared_ptr<HXFilter>>& filters);

  void addSubFilter(std::shared_ptr<HXFilter> filter);
  // Removes every occurrence.
  void removeSubFilter(const std::shared_ptr<HXFilter>& filter);
  void insertSubFilter(std::shared_ptr<HXFilter> filter, size_t index);
  void removeSubFilterAtIndex(size_t index);
  std::vector<std::shared_ptr<HXFilter>> subFilters() const { return subFilters_; }

  bool isEmpty() const override;
  using HXFilter::imageByProcessingImage;
  std::shared_ptr<CIImage> imageByProcessingImage(const std::shared_ptr<CIImage>& image, double time) override;
  void resetToDefaults() override;
  std::shared_ptr<HXFilter> copy() const override;
  nlohmann::json encodeWithCoder() const override;

 private:
  friend class HXFilterDecoder;
  std::vector<std::shared_ptr<HXFilter>> subFilters_;
};
