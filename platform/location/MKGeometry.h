#pragma once
// The platform maps framework's flat map: the spherical Web-Mercator projection of the whole
// world onto a square of MKMapSizeWorld points (256 × 2^20, the world at zoom level 20),
// x growing east from longitude -180 and y growing south from latitude 85.05. Distances
// between map points are great-circle distances on CLLocation's sphere. Pure functions; any
// thread.
#include "platform/location/CLLocation.h"

struct MKMapPoint {
  double x = 0;
  double y = 0;
};

inline constexpr double MKMapSizeWorld = 268435456.0;  // 256 × 2^20 points

MKMapPoint MKMapPointForCoordinate(CLLocationCoordinate2D coordinate);
CLLocationCoordinate2D MKCoordinateForMapPoint(MKMapPoint point);
double MKMetersBetweenMapPoints(MKMapPoint a, MKMapPoint b);
