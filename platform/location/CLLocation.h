#pragma once
// A position as the platform's location services give it: coordinate, altitude, accuracies,
// course, speed and the time of the fix. Immutable once made; any thread.
// Distances are great-circle distances on a sphere of kCLLocationEarthRadius metres (the
// Earth's mean radius), which is within 0.5 % of the ellipsoid everywhere.
#include <cstdint>

inline constexpr double kCLLocationEarthRadius = 6371008.8;  // metres

struct CLLocationCoordinate2D {
  double latitude = 0;   // degrees, north positive
  double longitude = 0;  // degrees, east positive
};

inline CLLocationCoordinate2D CLLocationCoordinate2DMake(double latitude, double longitude) {
  return {latitude, longitude};
}
// Latitude within [-90, 90] and longitude within [-180, 180], both finite.
bool CLLocationCoordinate2DIsValid(CLLocationCoordinate2D coordinate);

// Accuracies, in metres.
inline constexpr double kCLLocationAccuracyBestForNavigation = -2;
inline constexpr double kCLLocationAccuracyBest = -1;
inline constexpr double kCLLocationAccuracyNearestTenMeters = 10;
inline constexpr double kCLLocationAccuracyHundredMeters = 100;
inline constexpr double kCLLocationAccuracyKilometer = 1000;
inline constexpr double kCLLocationAccuracyThreeKilometers = 3000;
inline constexpr double kCLDistanceFilterNone = -1;

class CLLocation {
 public:
  // initWithLatitude:longitude: altitude 0, horizontal accuracy 0, the rest not known (-1),
  // timestamp now.
  CLLocation(double latitude, double longitude);
  // initWithCoordinate:altitude:horizontalAccuracy:verticalAccuracy:course:speed:timestamp:
  CLLocation(CLLocationCoordinate2D coordinate, double altitude, double horizontalAccuracy, double verticalAccuracy,
             double course, double speed, double timestamp);

  CLLocationCoordinate2D coordinate() const { return coordinate_; }
  double altitude() const { return altitude_; }
  double horizontalAccuracy() const { return horizontalAccuracy_; }
  double verticalAccuracy() const { return verticalAccuracy_; }
  double course() const { return course_; }  // degrees from true north; -1 not known
  double speed() const { return speed_; }    // metres per second; -1 not known
  double timestamp() const { return timestamp_; }  // seconds since 1970

  // Metres along the great circle to `location`.
  double distanceFromLocation(const CLLocation& location) const;

 private:
  CLLocationCoordinate2D coordinate_;
  double altitude_ = 0;
  double horizontalAccuracy_ = 0;
  double verticalAccuracy_ = -1;
  double course_ = -1;
  double speed_ = -1;
  double timestamp_ = 0;
};

// Metres along the great circle between two coordinates, on the sphere above.
double CLLocationDistanceBetween(CLLocationCoordinate2D from, CLLocationCoordinate2D to);
