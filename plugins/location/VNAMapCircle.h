#pragma once
// A circle of the map component: the kit's circle overlay carrying its model, so the
// controller styles the renderer from what the kit hands back. Main thread only.
#include <memory>

#include "platform/kits/mapservice/MapServiceCircle.h"

struct VNCircleModel;

class VNAMapCircle : public MapServiceCircle {
 public:
  using MapServiceCircle::MapServiceCircle;
  std::shared_ptr<VNCircleModel> circleModel() const { return circleModel_; }
  void setCircleModel(std::shared_ptr<VNCircleModel> model) { circleModel_ = std::move(model); }

 private:
  std::shared_ptr<VNCircleModel> circleModel_;
};
