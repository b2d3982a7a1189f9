/*
 * Chains filters: an image passes through the sub-filters in list order, each taking the result of
 * the one before, and the last result goes through the filter's own steps. Emptiness, resetting
 * and archiving likewise join the base class's part with that of the list. Adding and inserting
 * turn null away, because the loops here call through the entries unchecked.
 */
#include "editor/photo/filters/HXMutableFilter.h"

#include <algorithm>

#include <nlohmann/json.hpp>

std::shared_ptr<HXMutableFilter> HXMutableFilter::filterWithFilters(const std::vector<std::shared_ptr<HXFilter>>& filters) {
  auto made = emptyFilter();
  for (const auto& filter : filters) made->addSubFilter(filter);
  return made;
}

void HXMutableFilter::addSubFilter(std::shared_ptr<HXFilter> filter) {
  if (filter) subFilters_.push_back(std::move(filter));
}

void HXMutableFilter::removeSubFilter(const std::shared_ptr<HXFilter>& filter) {
  // Matches by pointer, so a copy of the filter stays in the list.
  subFilters_.erase(std::remove(subFilters_.begin(), subFilters_.end(), filter), subFilters_.end());
}

void HXMutableFilter::insertSubFilter(std::shared_ptr<HXFilter> filter, size_t index) {
  // An index equal to the size appends; a larger one is ignored.
  if (filter && index <= subFilters_.size()) subFilters_.insert(subFilters_.begin() + index, std::move(filter));
}

void HXMutableFilter::removeSubFilterAtIndex(size_t index) {
  if (index < subFilters_.size()) subFilters_.erase(subFilters_.begin() + index);
}

bool HXMutableFilter::isEmpty() const {
  // An empty list passes this test, so the base class alone then decides.
  return HXFilter::isEmpty() &&
         std::all_of(subFilters_.begin(), subFilters_.end(), [](const auto& f) { return f->isEmpty(); });
}

std::shared_ptr<CIImage> HXMutableFilter::imageByProcessingImage(const std::shared_ptr<CIImage>& image, double time) {
  // Switching this filter off skips the sub-filters too.
  if (!enabled()) return image;
  auto out = image;
  for (const auto& filter : subFilters_) out = filter->imageByProcessingImage(out, time);
  return processOwnSteps(out);
}

void HXMutableFilter::resetToDefaults() {
  HXFilter::resetToDefaults();
  for (const auto& filter : subFilters_) filter->resetToDefaults();
}

std::shared_ptr<HXFilter> HXMutableFilter::copy() const {
  auto made = std::make_shared<HXMutableFilter>();
  copyInto(*made);
  made->subFilters_ = subFilters_;  // the same sub-filter objects in a new list
  return made;
}

nlohmann::json HXMutableFilter::encodeWithCoder() const {
  auto coded = HXFilter::encodeWithCoder();
  // Set after the base has encoded itself, so this class name is the one that stays.
  coded["$class"] = "HXMutableFilter";
  auto subs = nlohmann::json::array();
  for (const auto& filter : subFilters_) subs.push_back(filter->encodeWithCoder());
  coded["SubFilters"] = std::move(subs);
  return coded;
}
