/*
 * Adapts the kit's route types by pure conversion; the point helper passes longitude first, and
 * unrecognised directions give 0, the same value as north.
 */
#include "plugins/location/ZPGISCategories.h"

#include "platform/foundation/NSStringCase.h"

ZPMapCoordinate getZPMapCoordiante(const MapServiceGeoPoint& point) {
  return ZPMapCoordinate::pointWithLongitude(point.longitude, point.latitude);
}

int64_t getDegressWithOrientation(const MapServiceStep& step) {
  const std::string o = lowercaseString(step.orientation);
  if (o.empty()) return -1;
  if (o == "东") return 90;
  if (o == "南") return 180;
  if (o == "西") return 270;
  return 0;
}
