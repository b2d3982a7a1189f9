#pragma once
// Gives the filter bar its thumbnails and titles. Both operations are optional (std::nullopt:
// not answered, and the model stays without one).
#include <memory>
#include <optional>
#include <string>

#include "editor/photo/filters/HXFilterEffectType.h"

class UIImage;

class YRFilterBarDataSource {
 public:
  virtual ~YRFilterBarDataSource() = default;
  // Called on the bar's serial queue, one request after another.
  virtual std::optional<std::shared_ptr<UIImage>> yr_async_filterBarImageForEffectType(HXFilterEffectType) {
    return std::nullopt;
  }
  // Called on the main thread.
  virtual std::optional<std::string> yr_filterBarNameForEffectType(HXFilterEffectType) { return std::nullopt; }
};
