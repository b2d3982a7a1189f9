/*
 * Checks the distance formula against known arcs of the sphere and the values a location has when
 * built from a coordinate alone. Expected distances come from the radius where the arc is simple:
 * one degree is radius × pi / 180, about 111195 m, and antipodes are half the circumference apart.
 */
#include "platform/location/CLLocation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

TEST(CLLocationTest, GreatCircleDistancesOnTheMeanSphere) {
  struct Case {
    const char* label;
    CLLocationCoordinate2D from, to;
    double metres;
  } cases[] = {
      {"same point", {39.9, 116.4}, {39.9, 116.4}, 0},
      {"one degree of latitude", {0, 0}, {1, 0}, kCLLocationEarthRadius * std::numbers::pi / 180},
      {"ten metres north", {39.9, 116.4}, {39.9001, 116.4}, 11.1195},
      {"Beijing to Shanghai", {39.9042, 116.4074}, {31.2304, 121.4737}, 1067311.6},
      {"antipodes", {0, 0}, {0, 180}, kCLLocationEarthRadius * std::numbers::pi},
      {"across the date line", {0, 179.5}, {0, -179.5}, kCLLocationEarthRadius * std::numbers::pi / 180},
  };
  for (const auto& c : cases) {
    CLLocation a(c.from.latitude, c.from.longitude), b(c.to.latitude, c.to.longitude);
    // Each pair is measured both ways, since distance must not depend on direction; the tolerance
    // is a tenth of a metre.
    EXPECT_NEAR(a.distanceFromLocation(b), c.metres, 0.1) << c.label;
    EXPECT_NEAR(b.distanceFromLocation(a), c.metres, 0.1) << c.label << " (back)";
  }
}

TEST(CLLocationTest, PlainLocationsKnowOnlyTheirCoordinate) {
  CLLocation plain(10, 20);
  EXPECT_EQ(plain.altitude(), 0);
  EXPECT_EQ(plain.horizontalAccuracy(), 0);
  EXPECT_EQ(plain.verticalAccuracy(), -1);
  EXPECT_EQ(plain.speed(), -1);
  EXPECT_EQ(plain.course(), -1);
  EXPECT_GT(plain.timestamp(), 1.5e9);  // seconds since 1970

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The exact limits count as valid, values just past them do not, and NaN fails too.
  const std::pair<CLLocationCoordinate2D, bool> validity[] = {
      {{90, 180}, true}, {{-90, -180}, true}, {{90.0001, 0}, false}, {{0, 180.5}, false}, {{nan, 0}, false}};
  for (const auto& [c, valid] : validity)
    EXPECT_EQ(CLLocationCoordinate2DIsValid(c), valid) << c.latitude << "," << c.longitude;
}
