/*
 * Reads the model once, so one heading comes from one model; a missing model or negative fixed
 * turn gives 0.
 */
#include "plugins/location/VNAMapMarker.h"

#include "plugins/location/VNMapMarkerModel.h"

double VNAMapMarker::movingDirection(double travelDirection) {
  auto model = markerModel();
  if (!model) return 0;
  if (model->autoTranslateRotate) return travelDirection;
  return model->translateRotate > 0 ? model->translateRotate : 0;
}
