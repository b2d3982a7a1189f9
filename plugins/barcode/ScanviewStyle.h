#pragma once
// The page's colours for a scan view's overlay; each absent by default, and the drawing then
// uses its own (red corners and scan line). The mask never uses `scanBackground`. A plain record.
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/UIColor.h"

struct ScanviewStyle {
  std::optional<UIColor> frameColor;
  std::optional<UIColor> scanbarColor;
  std::optional<UIColor> scanBackground;
};
