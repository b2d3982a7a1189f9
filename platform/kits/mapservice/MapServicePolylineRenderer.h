#pragma once
// The renderer of a kit polyline: joins, caps, dashes and a stroke texture besides the colours
// of every renderer, recorded as the app sets them. Main thread only.
#include <cstdint>
#include <memory>

#include "platform/kits/mapservice/MapServicePolyline.h"
#include "platform/kits/mapservice/MapServiceOverlayRenderer.h"

class UIImage;

// As the kit numbers them.
inline constexpr int64_t MapServiceLineJoinBevel = 0;
inline constexpr int64_t MapServiceLineJoinMiter = 1;
inline constexpr int64_t MapServiceLineJoinRound = 2;
inline constexpr int64_t MapServiceLineCapButt = 0;
inline constexpr int64_t MapServiceLineCapSquare = 1;
inline constexpr int64_t MapServiceLineCapArrow = 2;
inline constexpr int64_t MapServiceLineCapRound = 3;
inline constexpr int64_t MapServiceLineDashTypeNone = 0;
inline constexpr int64_t MapServiceLineDashTypeSquare = 1;
inline constexpr int64_t MapServiceLineDashTypeDot = 2;

class MapServicePolylineRenderer : public MapServiceOverlayRenderer {
 public:
  explicit MapServicePolylineRenderer(std::shared_ptr<MapServicePolyline> polyline) : MapServiceOverlayRenderer(std::move(polyline)) {}
  // initWithPolyline:
  static std::shared_ptr<MapServicePolylineRenderer> initWithPolyline(std::shared_ptr<MapServicePolyline> polyline) {
    return std::make_shared<MapServicePolylineRenderer>(std::move(polyline));
  }
  int64_t lineJoinType() const { return lineJoinType_; }
  void setLineJoinType(int64_t type) { lineJoinType_ = type; }
  int64_t lineCapType() const { return lineCapType_; }
  void setLineCapType(int64_t type) { lineCapType_ = type; }
  int64_t lineDashType() const { return lineDashType_; }
  void setLineDashType(int64_t type) { lineDashType_ = type; }
  // A picture repeated along the line in place of the stroke colour.
  std::shared_ptr<UIImage> strokeImage() const { return strokeImage_; }
  void setStrokeImage(std::shared_ptr<UIImage> image) { strokeImage_ = std::move(image); }

 private:
  int64_t lineJoinType_ = MapServiceLineJoinBevel;
  int64_t lineCapType_ = MapServiceLineCapButt;
  int64_t lineDashType_ = MapServiceLineDashTypeNone;
  std::shared_ptr<UIImage> strokeImage_;
};
