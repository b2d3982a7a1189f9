#include "platform/location/MKGeometry.h"

#include <gtest/gtest.h>

#include "platform/device/URLOpener.h"
#include "platform/location/MKMapItem.h"

TEST(MKGeometry, MapPointsRoundTripAndMeasureOnTheSphere) {
  for (auto c : {CLLocationCoordinate2D{39.915136, 116.403865}, CLLocationCoordinate2D{-33.86, 151.2},
                 CLLocationCoordinate2D{0, 0}, CLLocationCoordinate2D{60, -179.5}}) {
    auto back = MKCoordinateForMapPoint(MKMapPointForCoordinate(c));
    EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
  }
  auto origin = MKMapPointForCoordinate({0, 0});
  EXPECT_DOUBLE_EQ(origin.x, MKMapSizeWorld / 2);
  EXPECT_DOUBLE_EQ(origin.y, MKMapSizeWorld / 2);
  EXPECT_EQ(MKMetersBetweenMapPoints(origin, origin), 0);
  const double degree = MKMetersBetweenMapPoints(origin, MKMapPointForCoordinate({1, 0}));
  EXPECT_GT(degree, 110000);
  EXPECT_LT(degree, 112300);
}

TEST(MKMapItem, OpeningRecordsThePlacesAndOptions) {
  URLOpener::shared().reset();
  auto start = MKMapItem::initWithPlacemark(MKPlacemark::initWithCoordinate({39.9, 116.4}));
  auto end = MKMapItem::initWithPlacemark(MKPlacemark::initWithCoordinate({31.2, 121.5}, {{"Name", "Bund"}}));
  EXPECT_TRUE(MKMapItem::openMapsWithItems({start, end}, {{MKLaunchOptionsShowsTrafficKey, "1"}}));
  auto opened = URLOpener::shared().openedMapItems();
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_EQ(opened[0].items.size(), 2u);
  EXPECT_EQ(opened[0].items[1].name, "Bund");
  EXPECT_DOUBLE_EQ(opened[0].items[0].latitude, 39.9);
  EXPECT_EQ(opened[0].launchOptions.at(MKLaunchOptionsShowsTrafficKey), "1");
  URLOpener::shared().reset();
}
