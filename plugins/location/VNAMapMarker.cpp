#include "plugins/location/VNAMapMarker.h"

#include "plugins/location/VNMapMarkerModel.h"

double VNAMapMarker::movingDirection(double travelDirection) {
  if (!markerModel_) return 0;
  if (markerModel_->autoTranslateRotate) return travelDirection;
  return markerModel_->translateRotate > 0 ? markerModel_->translateRotate : 0;
}
