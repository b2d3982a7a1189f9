#pragma once
// A marker of the map component on the kit's map view: the kit's annotation carrying the
// marker's model, so the controller finds the model from what the kit hands back. Main
// thread, or the map queue while the quadtree holds it.
#include <memory>

#include "platform/kits/mapservice/MapServicePointAnnotation.h"

struct VNMapMarkerModel;

class VNAMapMarker : public MapServicePointAnnotation {
 public:
  std::shared_ptr<VNMapMarkerModel> markerModel() const { return markerModel_; }
  void setMarkerModel(std::shared_ptr<VNMapMarkerModel> model) { markerModel_ = std::move(model); }

 private:
  std::shared_ptr<VNMapMarkerModel> markerModel_;
};
