#pragma once
// The clipping view's edit state: its geometry (only when it differs from the reset state) and
// the zooming view's layers. Kept in memory only; plain records.
#include <cstdint>
#include <optional>

#include "editor/photo/views/HXZoomingView.h"
#include "platform/graphics/CGGeometry.h"

// "HXClippingViewData": the ten geometry entries, always all of them.
struct HXClippingViewGeometryData {
  CGRect HXClippingViewData_frame;
  double HXClippingViewData_zoomScale = 1;
  CGSize HXClippingViewData_contentSize;
  CGPoint HXClippingViewData_contentOffset;
  double HXClippingViewData_minimumZoomScale = 1;
  double HXClippingViewData_maximumZoomScale = 1;
  bool HXClippingViewData_clipsToBounds = false;
  double HXClippingViewData_first_minimumZoomScale = 0;
  CGAffineTransform HXClippingViewData_transform;
  int64_t HXClippingViewData_angle = 0;
};

struct HXClippingViewPhotoEditData {
  std::optional<HXClippingViewGeometryData> HXClippingViewData;
  std::optional<HXZoomingViewData> HXClippingViewData_zoomingView;
};
