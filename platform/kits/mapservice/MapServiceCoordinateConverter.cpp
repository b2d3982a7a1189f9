/*
 * Shifts a WGS-84 position by an offset that varies smoothly with place. Two polynomial and sine
 * sums give the shift north and east in metres, and gcj02FromWGS84 divides each by the length of a
 * degree at that latitude. Positions outside the box return before any of this.
 */
#include "platform/kits/mapservice/MapServiceCoordinateConverter.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kSemiMajorAxis = 6378245.0;
constexpr double kEccentricitySquared = 0.00669342162296594323;

// The offsets in metres-like units of the formula, from longitude and latitude relative to
// (105 E, 35 N).
double latitudeOffset(double x, double y) {
  double d = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
  d += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
  d += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
  d += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
  return d;
}

double longitudeOffset(double x, double y) {
  double d = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
  d += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
  d += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
  d += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
  return d;
}
}  // namespace

// The comparisons are strict, so a position exactly on an edge counts as inside and is shifted.
bool MapServiceCoordinateConverter::isOutOfChina(CLLocationCoordinate2D c) {
  return c.longitude < 72.004 || c.longitude > 137.8347 || c.latitude < 0.8293 || c.latitude > 55.8271;
}

CLLocationCoordinate2D MapServiceCoordinateConverter::gcj02FromWGS84(CLLocationCoordinate2D wgs84) {
  if (isOutOfChina(wgs84)) return wgs84;
  const double x = wgs84.longitude - 105.0, y = wgs84.latitude - 35.0;
  const double radLat = wgs84.latitude / 180.0 * kPi;
  double magic = std::sin(radLat);
  // 1 - e² sin²(latitude), the term both radii of curvature of the ellipsoid are built from.
  magic = 1 - kEccentricitySquared * magic * magic;
  const double sqrtMagic = std::sqrt(magic);
  // Metres over metres per degree along the meridian: 39.915 N, 116.404 E gives x = 11.404, y =
  // 4.915 and a shift of about 0.0014 degrees north.
  const double dLat = (latitudeOffset(x, y) * 180.0) /
                      ((kSemiMajorAxis * (1 - kEccentricitySquared)) / (magic * sqrtMagic) * kPi);
  // A degree of longitude shrinks with cos(latitude), which stays well above zero inside the box.
  const double dLon = (longitudeOffset(x, y) * 180.0) / (kSemiMajorAxis / sqrtMagic * std::cos(radLat) * kPi);
  return {wgs84.latitude + dLat, wgs84.longitude + dLon};
}
