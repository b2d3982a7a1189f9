#pragma once
// A polygon of the map component: the kit's polygon overlay carrying its model. Main
// thread only.
#include <memory>

#include "platform/kits/mapservice/MapServicePolygon.h"

struct VNPolygonModel;

class VNAMapPolygon : public MapServicePolygon {
 public:
  using MapServicePolygon::MapServicePolygon;
  std::shared_ptr<VNPolygonModel> polygonModel() const { return polygonModel_; }
  void setPolygonModel(std::shared_ptr<VNPolygonModel> model) { polygonModel_ = std::move(model); }

 private:
  std::shared_ptr<VNPolygonModel> polygonModel_;
};
