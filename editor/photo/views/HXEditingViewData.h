#pragma once
// The editing view's edit state, the root of the whole tree: the crop grid's ratio (only when
// one is chosen) and the clipping view's state. Kept in memory only; plain records.
#include <cstdint>
#include <optional>

#include "editor/photo/views/HXClippingViewData.h"

struct HXEditingViewRatioData {
  uint64_t kHXEditingViewData_gridView_aspectRatio = 0;
};

struct HXEditingViewPhotoEditData {
  // The same key names the ratio entry here and the geometry one level down.
  std::optional<HXEditingViewRatioData> HXClippingViewData;
  std::optional<HXClippingViewPhotoEditData> kHXEditingViewData_clippingView;
};
