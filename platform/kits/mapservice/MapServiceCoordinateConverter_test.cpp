/*
 * Checks the converter on both sides of its bounding box: shifted positions against reference
 * values, and positions outside it for coming back unchanged.
 */
#include "platform/kits/mapservice/MapServiceCoordinateConverter.h"

#include <gtest/gtest.h>

// Reference values published with the offset formula (longitude, latitude order there).
TEST(MapServiceCoordinateConverterTest, MatchesPublishedReferenceValues) {
  struct Case {
    CLLocationCoordinate2D wgs84, gcj02;
  } cases[] = {
      {{39.915, 116.404}, {39.91640428150164, 116.41024449916938}},
      {{39.9, 116.4}, {39.901403529849404, 116.40624278491117}},
      {{31.2304, 121.4737}, {31.22845773757727, 121.47822305927693}},
  };
  for (const auto& c : cases) {
    auto got = MapServiceCoordinateConverter::gcj02FromWGS84(c.wgs84);
    // 1e-9 degrees of latitude is about 0.1 mm on the ground, so even a small slip in a
    // coefficient shows.
    EXPECT_NEAR(got.latitude, c.gcj02.latitude, 1e-9) << c.wgs84.latitude << "," << c.wgs84.longitude;
    EXPECT_NEAR(got.longitude, c.gcj02.longitude, 1e-9) << c.wgs84.latitude << "," << c.wgs84.longitude;
  }
}

TEST(MapServiceCoordinateConverterTest, PositionsOutsideChinaStayAsTheyAre) {
  // One is far west, one both south and east, and two lie just past an edge: 56.0 over 55.8271
  // north, 71.9 under 72.004 west.
  for (CLLocationCoordinate2D c : {CLLocationCoordinate2D{48.8584, 2.2945}, CLLocationCoordinate2D{-33.86, 151.21},
                                   CLLocationCoordinate2D{56.0, 120.0}, CLLocationCoordinate2D{30.0, 71.9}}) {
    EXPECT_TRUE(MapServiceCoordinateConverter::isOutOfChina(c));
    auto got = MapServiceCoordinateConverter::gcj02FromWGS84(c);
    EXPECT_EQ(got.latitude, c.latitude);
    EXPECT_EQ(got.longitude, c.longitude);
  }
}
