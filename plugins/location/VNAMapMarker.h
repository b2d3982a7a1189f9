#pragma once
// A marker of the map component on the kit's map view: the kit's moving annotation carrying
// the marker's model, so the controller finds the model from what the kit hands back. While
// it moves it faces its direction of travel when the model says autoTranslateRotate, else
// the model's fixed translateRotate. Main thread, or the map queue while the quadtree holds it.
#include <memory>

#include "platform/kits/mapservice/MapServiceAnimatedAnnotation.h"

struct VNMapMarkerModel;

class VNAMapMarker : public MapServiceAnimatedAnnotation {
 public:
  std::shared_ptr<VNMapMarkerModel> markerModel() const { return markerModel_; }
  void setMarkerModel(std::shared_ptr<VNMapMarkerModel> model) { markerModel_ = std::move(model); }

  double movingDirection(double travelDirection) override;

 private:
  std::shared_ptr<VNMapMarkerModel> markerModel_;
};
