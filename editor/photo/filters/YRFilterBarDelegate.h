#pragma once
// Told by the filter bar of a new selection. The operation is optional (std::nullopt:
// not answered). Main thread.
#include <memory>
#include <optional>

#include "editor/photo/filters/HXFilterEffectType.h"
#include "platform/runtime/Done.h"

class UIImage;
class YRFilterBar;

class YRFilterBarDelegate {
 public:
  virtual ~YRFilterBarDelegate() = default;
  // yr_filterBar:didSelectImage:effectType: (the model's thumbnail, null while it is missing)
  virtual std::optional<Done> yr_filterBar(YRFilterBar&, const std::shared_ptr<UIImage>& /*image*/,
                                           HXFilterEffectType) {
    return std::nullopt;
  }
};
