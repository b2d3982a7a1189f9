#pragma once
// A marker of the map component on the kit's map view: the kit's moving annotation carrying
// the marker's model, so the controller finds the model from what the kit hands back. While
// it moves it faces its direction of travel when the model says autoTranslateRotate, else
// the model's fixed translateRotate. The model is swapped whole, never changed in place,
// once the marker may be shown: its pointer may be read and set from any thread (the map
// queue builds updated models while the main thread shows the old one); the rest main thread.
#include <memory>
#include <mutex>

#include "platform/kits/mapservice/MapServiceAnimatedAnnotation.h"

struct VNMapMarkerModel;

class VNAMapMarker : public MapServiceAnimatedAnnotation {
 public:
  std::shared_ptr<VNMapMarkerModel> markerModel() const {
    std::lock_guard lock(modelMutex_);
    return markerModel_;
  }
  void setMarkerModel(std::shared_ptr<VNMapMarkerModel> model) {
    std::lock_guard lock(modelMutex_);
    markerModel_ = std::move(model);
  }

  double movingDirection(double travelDirection) override;

 private:
  mutable std::mutex modelMutex_;
  std::shared_ptr<VNMapMarkerModel> markerModel_;  // guarded by modelMutex_
};
