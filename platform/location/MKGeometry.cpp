/*
 * Converts between coordinates and points on the flat map, one function being the inverse of the
 * other within the latitude limit. A latitude beyond it is clamped and comes back as the limit;
 * longitude is neither clamped nor wrapped.
 */
#include "platform/location/MKGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Web-Mercator stops short of the poles, where y would be infinite.
constexpr double kMaxLatitude = 85.0511287798066;
constexpr double kRadians = std::numbers::pi / 180;
}  // namespace

MKMapPoint MKMapPointForCoordinate(CLLocationCoordinate2D coordinate) {
  const double latitude = std::clamp(coordinate.latitude, -kMaxLatitude, kMaxLatitude) * kRadians;
  const double x = (coordinate.longitude + 180.0) / 360.0;
  // At the equator the tangent is 1 and its logarithm 0, so y is 0.5, or 134217728 points.
  const double y = 0.5 - std::log(std::tan(std::numbers::pi / 4 + latitude / 2)) / (2 * std::numbers::pi);
  return {x * MKMapSizeWorld, y * MKMapSizeWorld};
}

CLLocationCoordinate2D MKCoordinateForMapPoint(MKMapPoint point) {
  const double x = point.x / MKMapSizeWorld, y = point.y / MKMapSizeWorld;
  const double longitude = x * 360.0 - 180.0;
  const double latitude = (2 * std::atan(std::exp((0.5 - y) * 2 * std::numbers::pi)) - std::numbers::pi / 2) / kRadians;
  return {latitude, longitude};
}

double MKMetersBetweenMapPoints(MKMapPoint a, MKMapPoint b) {
  return CLLocationDistanceBetween(MKCoordinateForMapPoint(a), MKCoordinateForMapPoint(b));
}
