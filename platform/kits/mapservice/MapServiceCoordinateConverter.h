#pragma once
// The map service works in GCJ-02, the coordinate system that maps of China are published in:
// WGS-84 shifted by a published offset formula (Krasovsky 1940 ellipsoid, a = 6378245 m,
// e² = 0.00669342162296594323). Positions outside China's bounding box are not shifted.
// Pure functions; any thread.
#include "platform/location/CLLocation.h"

class MapServiceCoordinateConverter {
 public:
  static CLLocationCoordinate2D gcj02FromWGS84(CLLocationCoordinate2D wgs84);
  // The rough box the offset applies in (longitude 72.004 to 137.8347, latitude 0.8293 to
  // 55.8271).
  static bool isOutOfChina(CLLocationCoordinate2D coordinate);
};
