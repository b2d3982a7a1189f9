#pragma once
// One cell of the filter bar: an effect type with its title and thumbnail, both filled in
// lazily. Main thread only (the bar's queue never touches it); owned by the bar's list.
#include <memory>
#include <optional>
#include <string>

#include "editor/photo/filters/HXFilterEffectType.h"

class UIImage;

struct YRFilterModel {
  std::optional<std::string> name;  // none until the data source was asked
  std::shared_ptr<UIImage> image;   // null until the thumbnail arrives
  HXFilterEffectType effectType = 0;
};
