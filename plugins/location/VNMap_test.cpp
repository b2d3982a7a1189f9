#include "plugins/location/VNMap.h"

#include <gtest/gtest.h>

#include "platform/kits/mapservice/MapServiceCircle.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/kits/mapservice/MapServiceMultiColoredPolylineRenderer.h"
#include "platform/pageengine/NativePageEngine.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/MainQueueFixture.h"
#include "plugins/location/VNMapComponent.h"
#include "plugins/location/VNAMapMarker.h"
#include "plugins/location/VNAnnotationView.h"
#include "plugins/location/VNMapCalloutView.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNMapMarkerModel.h"

using json = nlohmann::json;

namespace {
class VNMapTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    map = std::make_shared<VNMap>();
    view = map->creatMapview();
    view->setFrame({0, 0, 320, 320});
    map->setMapAttribute({{"latitude", 39.9}, {"longitude", 116.4}});
    map->setEventHandle([this](const std::string& name, const std::optional<json>& params) {
      events.push_back({name, params.value_or(json::object())});
    });
  }
  static json marker(int id, double lat, double lng, bool cluster = false) {
    return {{"id", id}, {"latitude", lat}, {"longitude", lng}, {"joinCluster", cluster}};
  }
  std::vector<std::string> keys(const VNMap::Markers& markers) {
    std::vector<std::string> out;
    for (const auto& [k, m] : markers) out.push_back(k);
    return out;
  }
  size_t markersOnMap() const {
    size_t n = 0;
    for (const auto& a : view->annotations())
      if (auto m = std::dynamic_pointer_cast<VNAMapMarker>(a); m && typeid(*m) == typeid(VNAMapMarker)) ++n;
    return n;
  }
  std::shared_ptr<VNMap> map;
  std::shared_ptr<MapServiceMapView> view;
  std::vector<json> events;
};
}  // namespace

// Mended: an object with "clusterId" in a list without clear used to end the walk, so the
// markers after it were dropped and those before it never shown.
TEST_F(VNMapTest, AClusterRestyleAmidMarkersWithoutClearSkipsOnlyItself) {
  EXPECT_EQ(map->addMarkers({{"markers", {marker(1, 39.9, 116.4)}}}), json({{"type", "success"}}));
  runUntilIdle();
  EXPECT_EQ(map->addMarkers({{"clear", false},
                             {"markers", {marker(2, 39.91, 116.41), {{"clusterId", 5}, {"id", 9}, {"latitude", 1}, {"longitude", 1}},
                                          marker(3, 39.92, 116.42), marker(1, 39.95, 116.45)}}}),
            json({{"type", "success"}}));
  runUntilIdle();
  EXPECT_EQ(keys(map->normalMarkers()), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(markersOnMap(), 3u);
  EXPECT_DOUBLE_EQ(map->normalMarkers().at("1")->coordinate().latitude, 39.95);  // updated in place
}

TEST_F(VNMapTest, ClearReplacesEveryMarkerAndObjectsWithoutIdAreSkipped) {
  map->setMapAttribute({{"markers", {marker(1, 39.9, 116.4), marker(2, 39.9, 116.41, true)}}});
  runUntilIdle();
  map->setMapAttribute({{"markers", {marker(3, 39.9, 116.4), {{"latitude", 1}, {"longitude", 2}}}}});
  runUntilIdle();
  EXPECT_EQ(keys(map->normalMarkers()), (std::vector<std::string>{"3"}));
  EXPECT_TRUE(map->joinClusterMarkers().empty());
  EXPECT_EQ(markersOnMap(), 1u);
}

// While a marker moves it shows the kit's heading, the page's fixed rotation, or none for a
// negative one.
TEST_F(VNMapTest, AMovingMarkerTakesItsHeadingFromTheCall) {
  map->addMarkers({{"markers", {marker(7, 39.9, 116.4)}}});
  runUntilIdle();
  auto seven = map->normalMarkers().at("7");
  struct Case {
    bool moveAlong;
    json options;
    double heading;
  } cases[] = {{true, {{"path", {{{"latitude", 39.9}, {"longitude", 116.5}}}}}, 90},
               {false, {{"destination", {{"latitude", 39.91}, {"longitude", 116.4}}}, {"rotate", 45}}, 45},
               {false, {{"destination", {{"latitude", 39.9}, {"longitude", 116.3}}}, {"rotate", -10}}, 0}};
  for (const auto& c : cases) {
    json options = c.options;
    options["markerId"] = "7";
    std::vector<json> answers;
    auto block = [&](const json& r) { answers.push_back(r); };
    c.moveAlong ? map->moveAlong(options, block) : map->translateMarker(options, block);
    advance(0.5);
    EXPECT_NEAR(seven->movingHeading(), c.heading, 0.5) << options.dump();
    advance(0.6);
    EXPECT_EQ(answers, (std::vector<json>{{{"type", "success"}}, {{"type", "animationEnd"}}})) << options.dump();
  }
}

// Markers added and clustered while the map moves: the queue and the main thread share the
// dictionaries and the tree (run under ThreadSanitizer too).
TEST_F(VNMapTest, MarkerAndClusterTasksInterleaveWithTheMainThread) {
  json markers = json::array();
  for (int i = 0; i < 400; ++i) markers.push_back(marker(i, 39.9 + (i % 20) * 0.0005, 116.4 + (i / 20) * 0.0005, i % 2 == 0));
  for (int round = 0; round < 5; ++round) {
    map->addMarkers({{"markers", markers}, {"clear", round % 2 == 0}});
    map->translateMarker({{"markerId", "1"}, {"destination", {{"latitude", 39.95}, {"longitude", 116.45}}}}, nullptr);
    view->setZoomLevel(14 + round % 3, false);
    map->removeMarkers({{"markerIds", {"0", "2"}}});
    advance(0.05);
  }
  runUntilIdle();
  map->removeMarkers({{"markerIds", {"0", "2"}}});
  view->setZoomLevel(12, false);  // every marker in sight
  runUntilIdle();
  EXPECT_EQ(map->normalMarkers().size(), 200u);
  EXPECT_EQ(map->joinClusterMarkers().size(), 198u);
  size_t clustered = 0;
  for (const auto& a : view->annotations())
    if (auto c = std::dynamic_pointer_cast<VNClusterAnnotation>(a)) clustered += c->markers().size();
  EXPECT_EQ(clustered, 198u);
  map.reset();  // a pending clustering task finds the controller gone
  runUntilIdle();
}

TEST_F(VNMapTest, RemovingTheLastClusteringMarkersTakesEveryClusterOff) {
  map->addMarkers({{"markers", {marker(1, 39.9, 116.4, true), marker(2, 39.9001, 116.4001, true)}}});
  runUntilIdle();
  ASSERT_FALSE(view->annotations().empty());
  map->removeMarkers({{"markerIds", {1, "2"}}});
  runUntilIdle();
  EXPECT_TRUE(view->annotations().empty());
}

// Every attribute reaches the kit's map view; "setting" applies a set of them; arrays that are
// no arrays are ignored.
TEST_F(VNMapTest, AttributesReachTheMapView) {
  map->setMapAttribute({{"scale", 13}, {"showCompass", true}, {"showScale", 1}, {"enableOverlooking", true},
                        {"enableZoom", false}, {"enableScroll", false}, {"enableRotate", true}, {"enableTraffic", true},
                        {"rotate", 30}, {"skew", 20}, {"markers", "none"}, {"polyline", 3},
                        {"setting", {{"enableBuilding", false}, {"enablePoi", false}, {"enableIndoorMap", true}}},
                        {"minScale", 5}, {"maxScale", 17}, {"layerStyle", "style-1"}, {"enableSatellite", true},
                        {"showLocation", true}});
  EXPECT_DOUBLE_EQ(view->zoomLevel(), 13);
  EXPECT_TRUE(view->showsCompass());
  EXPECT_TRUE(view->showsScale());
  EXPECT_TRUE(view->isRotateCameraEnabled());
  EXPECT_FALSE(view->isZoomEnabled());
  EXPECT_FALSE(view->isScrollEnabled());
  EXPECT_TRUE(view->isRotateEnabled());
  EXPECT_TRUE(view->isShowTraffic());
  EXPECT_DOUBLE_EQ(view->rotationDegree(), 30);
  EXPECT_DOUBLE_EQ(view->cameraDegree(), 20);
  EXPECT_TRUE(map->rotateCausedByUpdate() && map->skewCausedByUpdate());
  EXPECT_FALSE(view->isShowsBuildings());
  EXPECT_FALSE(view->isShowsLabels());
  EXPECT_TRUE(view->isShowsIndoorMap());
  EXPECT_DOUBLE_EQ(view->minZoomLevel(), 5);
  EXPECT_DOUBLE_EQ(view->maxZoomLevel(), 17);
  // The table's order: satellite comes before the style, so the style stays on.
  EXPECT_EQ(view->customMapStyleOptions().styleId, "style-1");
  EXPECT_TRUE(view->customMapStyleEnabled());
  EXPECT_EQ(view->mapType(), MapServiceMapTypeSatellite);
  EXPECT_TRUE(view->showsUserLocation());
  EXPECT_EQ(view->userTrackingMode(), MapServiceUserTrackingModeNone);
  map->setMapAttribute({{"enableSatellite", false}});
  EXPECT_FALSE(view->customMapStyleEnabled());
  EXPECT_EQ(view->mapType(), MapServiceMapTypeStandard);
}

TEST_F(VNMapTest, ShapesTakeTheirLevelsDefaultColoursDashesAndArrowTextures) {
  map->setMapAttribute(
      {{"polyline",
        {{{"points", {{{"latitude", 39.9}, {"longitude", 116.4}}, {{"latitude", 39.91}, {"longitude", 116.41}}, {{"latitude", 39.92}, {"longitude", 116.4}}}},
          {"colorList", {"#ff0000", "no colour"}}, {"level", "abovebuildings"}, {"dottedLine", true}},
         {{"points", {{{"latitude", 39.9}, {"longitude", 116.4}}, {{"latitude", 39.9}, {"longitude", 116.5}}}}, {"arrowLine", true}}}},
       {"polygons", {{{"points", {{{"latitude", 39.9}, {"longitude", 116.4}}, {{"latitude", 39.91}, {"longitude", 116.4}}, {{"latitude", 39.9}, {"longitude", 116.41}}}}}}},
       {"circles", {{{"latitude", 39.9}, {"longitude", 116.4}, {"radius", 100}, {"fillColor", "#00ff00"}}, {{"radius", 5}}}}});
  ASSERT_EQ(map->polylines().size(), 2u);
  EXPECT_EQ(view->overlaysInLevel(MapServiceOverlayLevelAboveRoads), (std::vector<std::shared_ptr<MapServiceOverlay>>{map->polylines()[0]}));
  auto multi = std::dynamic_pointer_cast<MapServiceMultiColoredPolylineRenderer>(view->rendererForOverlay(map->polylines()[0]));
  ASSERT_TRUE(multi);
  EXPECT_EQ(std::dynamic_pointer_cast<MapServiceMultiPolyline>(map->polylines()[0])->drawStyleIndexes(),
            (std::vector<int64_t>{0, 1, 2}));
  EXPECT_EQ(multi->strokeColors(), (std::vector<UIColor>{UIColor::colorWithRed(1, 0, 0, 1), UIColor::colorWithRed(0.3, 0.63, 0.89, 0.8)}));
  EXPECT_TRUE(multi->isGradient());
  EXPECT_EQ(multi->lineDashType(), MapServiceLineDashTypeSquare);
  EXPECT_EQ(multi->lineJoinType(), MapServiceLineJoinRound);
  auto arrow = std::dynamic_pointer_cast<MapServicePolylineRenderer>(view->rendererForOverlay(map->polylines()[1]));
  ASSERT_TRUE(arrow && arrow->strokeImage());
  EXPECT_EQ(arrow->strokeColor(), UIColor::colorWithRed(0.3, 0.63, 0.89, 0.8));
  ASSERT_EQ(map->polygons().size(), 1u);
  auto polygon = view->rendererForOverlay(map->polygons()[0]);
  EXPECT_EQ(polygon->fillColor(), UIColor::colorWithRed(0.77, 0.88, 0.94, 0.8));
  ASSERT_EQ(map->circles().size(), 1u);  // the one without a centre is skipped
  EXPECT_EQ(view->rendererForOverlay(map->circles()[0])->fillColor(), UIColor::colorWithRed(0, 1, 0, 1));
  map->setMapAttribute({{"polyline", json::array()}, {"polygons", json::array()}, {"circles", json::array()}});
  EXPECT_TRUE(view->overlays().empty());
  // The map view's own accuracy circle.
  auto accuracy = map->rendererForOverlay(*view, std::make_shared<MapServiceUserLocationAccuracyCircle>(CLLocationCoordinate2D{39.9, 116.4}, 30));
  ASSERT_TRUE(accuracy);
  EXPECT_EQ(accuracy->lineWidth(), 2);
  EXPECT_EQ(accuracy->strokeColor(), UIColor::lightGrayColor());
  EXPECT_EQ(accuracy->fillColor(), UIColor::colorWithRed(1, 0, 0, 0.3));
}

// Custom callouts: the children of a "cover-view" in the slot "callout", keyed by the text of
// their "markerId", whether the child came before the cover-view joined the map or after.
TEST(VNMapComponentCallouts, CoverViewChildrenBecomeCalloutsByMarkerId) {
  registerVNMapComponent(ClassTable::shared());
  auto instance = NativePageEngine::shared().createInstance();
  auto request = [&](json r) { return instance->handleScriptRequest(r); };
  request({{"op", "create"}, {"ref", "m"}, {"type", "map"}, {"attributes", json::object()}});
  request({{"op", "create"}, {"ref", "c"}, {"type", "cover-view"}, {"attributes", {{"slot", "callout"}}}, {"parent", "m"}});
  request({{"op", "create"}, {"ref", "c7"}, {"type", "cover-view"}, {"attributes", {{"markerId", 7}}}, {"parent", "c"}});
  request({{"op", "create"}, {"ref", "plain"}, {"type", "cover-view"}, {"attributes", json::object()}, {"parent", "c"}});
  auto map = std::dynamic_pointer_cast<VNMapComponent>(instance->component("m"));
  ASSERT_TRUE(map && map->map()->customCallout());
  const auto& callouts = *map->map()->customCallout();
  ASSERT_EQ(callouts.size(), 1u);
  EXPECT_EQ(callouts.at("7"), instance->component("c7"));
  // Not shown as a view of its own.
  EXPECT_FALSE(instance->component("c")->isViewLoaded() && instance->component("c")->view()->superview());
  NativePageEngine::shared().destroyInstance(instance->instanceId());
}

// A selected marker whose bubble sticks out of the map brings it 8 points inside; one well
// inside moves nothing.
TEST_F(VNMapTest, SelectingAMarkerBringsItsBubbleIntoView) {
  map->addMarkers({{"markers", {{{"id", 1}, {"latitude", 39.9}, {"longitude", 116.4}, {"title", "a long title for a bubble"}},
                                {{"id", 2}, {"latitude", 39.9}, {"longitude", 116.4}, {"title", "x"}}}}});
  runUntilIdle();
  auto markers = map->normalMarkers();
  auto shift = [&](const std::shared_ptr<VNAMapMarker>& marker, CGPoint at) {
    view->setCenterCoordinate(view->convertPointToCoordinate({160 - (at.x - 160), 160 - (at.y - 160)}, view.get()), false);
    runUntilIdle();
    view->layoutIfNeeded();  // off screen nothing lays the map out
    const CGPoint before = view->convertCoordinateToPoint(marker->coordinate(), nullptr);
    view->selectAnnotation(marker, false);
    runUntilIdle();
    view->layoutIfNeeded();
    const CGPoint after = view->convertCoordinateToPoint(marker->coordinate(), nullptr);
    view->deselectAnnotation(marker, false);
    return CGPoint{after.x - before.x, after.y - before.y};
  };
  // The bubble is centred over the marker: a marker 10 points from the right edge pushes it out.
  auto bubble = shift(markers.at("1"), {310, 200});
  auto callout = std::dynamic_pointer_cast<VNAnnotationView>(view->viewForAnnotation(markers.at("1")))->calloutView();
  ASSERT_TRUE(callout);
  const CGRect shown = CGRectInset(callout->superview()->convertRect(callout->frame(), view.get()), -8, -8);
  EXPECT_NEAR(CGRectGetMaxX(shown), 320, 0.5);  // 8 points inside after the move
  EXPECT_LT(bubble.x, 0);
  EXPECT_NEAR(bubble.y, 0, 1e-6);
  auto still = shift(markers.at("2"), {160, 200});
  EXPECT_NEAR(still.x, 0, 1e-6);
  EXPECT_NEAR(still.y, 0, 1e-6);
}
