#pragma once
// A polyline of the map component: the kit's multi-style polyline carrying its model.
// Main thread only.
#include <memory>

#include "platform/kits/mapservice/MapServiceMultiPolyline.h"

struct VNPolylineModel;

class VNAMapPolyline : public MapServiceMultiPolyline {
 public:
  using MapServiceMultiPolyline::MapServiceMultiPolyline;
  std::shared_ptr<VNPolylineModel> polylineModel() const { return polylineModel_; }
  void setPolylineModel(std::shared_ptr<VNPolylineModel> model) { polylineModel_ = std::move(model); }

 private:
  std::shared_ptr<VNPolylineModel> polylineModel_;
};
