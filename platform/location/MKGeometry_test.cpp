/*
 * Checks the map projection by converting there and back, and checks what is handed to the maps
 * app when items are opened.
 */
#include "platform/location/MKGeometry.h"

#include <gtest/gtest.h>

#include "platform/device/MapsApp.h"
#include "platform/location/MKMapItem.h"

TEST(MKGeometry, MapPointsRoundTripAndMeasureOnTheSphere) {
  for (auto c : {CLLocationCoordinate2D{39.915136, 116.403865}, CLLocationCoordinate2D{-33.86, 151.2},
                 CLLocationCoordinate2D{0, 0}, CLLocationCoordinate2D{60, -179.5}}) {
    // The samples cover both hemispheres, the origin and a longitude close to the date line, all
    // inside the latitude limit, where nothing is clamped.
    auto back = MKCoordinateForMapPoint(MKMapPointForCoordinate(c));
    EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
  }
  auto origin = MKMapPointForCoordinate({0, 0});
  EXPECT_DOUBLE_EQ(origin.x, MKMapSizeWorld / 2);
  EXPECT_DOUBLE_EQ(origin.y, MKMapSizeWorld / 2);
  EXPECT_EQ(MKMetersBetweenMapPoints(origin, origin), 0);
  // One degree on the sphere is about 111195 m, well inside the loose bounds.
  const double degree = MKMetersBetweenMapPoints(origin, MKMapPointForCoordinate({1, 0}));
  EXPECT_GT(degree, 110000);
  EXPECT_LT(degree, 112300);
}

TEST(MKMapItem, OpeningRecordsThePlacesAndOptionsAndAnItemGoesByItsPlacemarksName) {
  // The record of handoffs is shared, so it is emptied first and again at the end.
  MapsApp::shared().reset();
  auto start = std::make_shared<MKMapItem>(MKPlacemark({39.9, 116.4}, nlohmann::json::object()));
  auto end = std::make_shared<MKMapItem>(MKPlacemark({31.2, 121.5}, {{"Name", "Bund"}}));
  EXPECT_TRUE(MKMapItem::openMapsWithItems({start, end}, {{MKLaunchOptionsShowsTrafficKey, true}}));
  // The first item has no name key at all, since neither it nor its placemark has one; the second
  // takes Bund from its placemark.
  EXPECT_EQ(MapsApp::shared().handoffs(),
            (std::vector<nlohmann::json>{{{"items", {{{"latitude", 39.9}, {"longitude", 116.4}},
                                                     {{"latitude", 31.2}, {"longitude", 121.5}, {"name", "Bund"}}}},
                                          {"options", {{"MKLaunchOptionsShowsTraffic", true}}}}}));
  MapsApp::shared().reset();
}
