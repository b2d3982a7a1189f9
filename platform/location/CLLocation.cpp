/*
 * Builds location values, tests coordinates and measures the distance between two of them. The
 * member distance call hands both coordinates to the free function, so the two give the same
 * result. Neither the constructors nor the distance check ranges; the validity test is a separate
 * call.
 */
#include "platform/location/CLLocation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/Clock.h"

bool CLLocationCoordinate2DIsValid(CLLocationCoordinate2D c) {
  return std::isfinite(c.latitude) && std::isfinite(c.longitude) && std::fabs(c.latitude) <= 90 &&
         std::fabs(c.longitude) <= 180;
}

CLLocation::CLLocation(double latitude, double longitude)
    : coordinate_{latitude, longitude}, timestamp_(Clock::timeIntervalSince1970()) {}

CLLocation::CLLocation(CLLocationCoordinate2D coordinate, double altitude, double horizontalAccuracy,
                       double verticalAccuracy, double course, double speed, double timestamp)
    : coordinate_(coordinate),
      altitude_(altitude),
      horizontalAccuracy_(horizontalAccuracy),
      verticalAccuracy_(verticalAccuracy),
      course_(course),
      speed_(speed),
      timestamp_(timestamp) {}

double CLLocation::distanceFromLocation(const CLLocation& location) const {
  return CLLocationDistanceBetween(coordinate_, location.coordinate_);
}

// The haversine form, which stays accurate for short distances.
double CLLocationDistanceBetween(CLLocationCoordinate2D from, CLLocationCoordinate2D to) {
  constexpr double radians = std::numbers::pi / 180;
  const double phi1 = from.latitude * radians, phi2 = to.latitude * radians;
  // The longitude difference needs no wrapping at the date line: 179.5 to -179.5 gives -359
  // degrees, whose squared half-angle sine equals that of 1 degree.
  const double dPhi = phi2 - phi1, dLambda = (to.longitude - from.longitude) * radians;
  const double h = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
                   std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
  // Rounding can lift h just above 1 near antipodes, where asin would return NaN.
  return 2 * kCLLocationEarthRadius * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}
