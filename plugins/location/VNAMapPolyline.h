#pragma once
// A polyline of the map component: the kit's polyline overlay carrying its model. Main
// thread only.
#include <memory>

#include "platform/kits/mapservice/MapServicePolyline.h"

struct VNPolylineModel;

class VNAMapPolyline : public MapServicePolyline {
 public:
  using MapServicePolyline::MapServicePolyline;
  std::shared_ptr<VNPolylineModel> polylineModel() const { return polylineModel_; }
  void setPolylineModel(std::shared_ptr<VNPolylineModel> model) { polylineModel_ = std::move(model); }

 private:
  std::shared_ptr<VNPolylineModel> polylineModel_;
};
