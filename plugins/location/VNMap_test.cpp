#include "plugins/location/VNMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/device/DeviceLocation.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/kits/mapservice/MapServiceAnnotationView.h"
#include "platform/kits/mapservice/MapServiceCircle.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/kits/mapservice/MapServiceMultiColoredPolylineRenderer.h"
#include "platform/pageengine/NativePageEngine.h"
#include "platform/pageengine/VNZeliCallbackUtility.h"
#include "platform/runtime/ClassTable.h"
#include "platform/runtime/NSArray.h"
#include "platform/ui/UIImage.h"
#include "platform/testing/LimitsScope.h"
#include "platform/testing/MainQueueFixture.h"
#include "plugins/location/VNMapComponent.h"
#include "plugins/location/VNAMapMarker.h"
#include "plugins/location/VNAnnotationView.h"
#include "plugins/location/VNMapCalloutView.h"
#include "plugins/location/VNMapControl.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNMapMarkerModel.h"

using json = nlohmann::json;

namespace {
// A 1 x 1 picture.
const std::string kPixelPNG =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

double degreesOf(const CGAffineTransform& t) { return std::atan2(t.b, t.a) * 180 / std::numbers::pi; }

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
  void TearDown() override {
    map.reset();
    runUntilIdle();
    DeviceLocation::current().reset();
    MainQueueFixture::TearDown();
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

// The limits count what a call names, before any marker is read, and what the map would
// hold with it, queued calls included; a refused call or attribute changes nothing.
TEST_F(VNMapTest, MarkerListsOverTheLimitsAreRefusedAndTheMarkersStay) {
  ResourceLimits limits;
  limits.mapMarkersPerCall = 2;
  limits.mapMarkers = 3;
  LimitsScope scope(limits);
  const json invalid = VNZeliCallbackUtility::errorResult(-1), success = {{"type", "success"}};
  EXPECT_EQ(map->addMarkers({{"markers", {marker(1, 39.9, 116.4), marker(2, 39.9, 116.41)}}}), success);
  EXPECT_EQ(map->addMarkers({{"clear", false}, {"markers", {marker(3, 39.9, 116.42), marker(4, 39.9, 116.43)}}}),
            invalid);  // 2 queued and 2 more
  runUntilIdle();
  const std::vector<std::string> kept = {"1", "2"};
  struct Case {
    const char* name;
    json call;
    json answer;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"three in one call", {{"markers", {marker(5, 1, 1), marker(6, 1, 1), marker(7, 1, 1)}}}, invalid, kept},
      {"three on the map", {{"clear", false}, {"markers", {marker(3, 39.9, 116.42), marker(4, 39.9, 116.43)}}}, invalid, kept},
      {"numbers count too", {{"markers", {0, 0, 0}}}, invalid, kept},
      {"one more", {{"clear", false}, {"markers", {marker(3, 39.9, 116.42)}}}, success, {"1", "2", "3"}},
      {"cleared first", {{"clear", true}, {"markers", {marker(8, 39.9, 116.4), marker(9, 39.9, 116.4, true)}}}, success, {"8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(map->addMarkers(c.call), c.answer);
    runUntilIdle();
    EXPECT_EQ(keys(map->normalMarkers()), c.keys);
  }
  map->setMapAttribute({{"markers", {marker(1, 1, 1), marker(2, 1, 1), marker(3, 1, 1)}}});
  runUntilIdle();
  EXPECT_EQ(keys(map->normalMarkers()), (std::vector<std::string>{"8"}));
  EXPECT_EQ(keys(map->joinClusterMarkers()), (std::vector<std::string>{"9"}));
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
// dictionaries and the tree (scripts/tsan runs this under the thread sanitizer). Two marker
// tasks a round keep the queue writing while the main thread shows the first one's markers.
TEST_F(VNMapTest, MarkerAndClusterTasksInterleaveWithTheMainThread) {
  json markers = json::array(), moved = json::array();
  for (int i = 0; i < 400; ++i) markers.push_back(marker(i, 39.9 + (i % 20) * 0.0005, 116.4 + (i / 20) * 0.0005, i % 2 == 0));
  for (int i = 100; i < 200; ++i) moved.push_back(marker(i, 39.9 + (i % 20) * 0.0005, 116.4001 + (i / 20) * 0.0005, i % 2 == 0));
  for (int round = 0; round < 5; ++round) {
    map->addMarkers({{"markers", markers}, {"clear", round % 2 == 0}});
    map->addMarkers({{"markers", moved}, {"clear", false}});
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
  EXPECT_EQ(markersOnMap(), 200u);
  EXPECT_NEAR(map->normalMarkers().at("101")->coordinate().longitude, 116.4026, 1e-9);  // the later task won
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

// A marker away from the viewport has no view; scrolled into view it gets one, the view of
// the marker that scrolled out (queued for reuse) made over for it, and a tap on it names it.
TEST_F(VNMapTest, MarkersGetTheirViewsAsTheyScrollIntoView) {
  map->addMarkers({{"markers", {marker(1, 39.9, 116.4), {{"id", 2}, {"latitude", 39.9}, {"longitude", 116.42}, {"title", "two"}}}}});
  runUntilIdle();
  auto markers = map->normalMarkers();
  auto viewOf = [&](const char* id) {
    return std::dynamic_pointer_cast<VNAnnotationView>(view->viewForAnnotation(markers.at(id)));
  };
  auto one = viewOf("1");
  ASSERT_TRUE(one);
  EXPECT_FALSE(viewOf("2"));  // about 930 points east at zoom 16
  EXPECT_EQ(markersOnMap(), 2u);

  view->setCenterCoordinate(markers.at("2")->coordinate(), false);
  EXPECT_FALSE(viewOf("1"));
  auto two = viewOf("2");
  ASSERT_TRUE(two);
  EXPECT_EQ(two, one);
  EXPECT_EQ(two->TEST_reuseCount(), 1);
  EXPECT_EQ(two->realAnnotation(), markers.at("2"));
  ASSERT_TRUE(two->calloutView());  // applied from marker 2's model: it has a title
  map->didAnnotationViewTapped(*view, *two);
  EXPECT_EQ(events.back(), json({"markertap", {{"markerId", 2}}}));

  view->setCenterCoordinate({39.9, 116.4}, false);
  ASSERT_TRUE(viewOf("1"));
  EXPECT_EQ(viewOf("1")->realAnnotation(), markers.at("1"));
  EXPECT_FALSE(viewOf("1")->calloutView());  // no title, no callout: nothing kept from marker 2
}

// removeMarkers takes ids in any order, normal and clustering ones mixed: the rest stay on
// the map in their order, with their views, and the clusters count only what is left.
TEST_F(VNMapTest, MarkersRemovedByIdsInAnyOrder) {
  json list = json::array(), ids = json::array();
  for (int i = 0; i < 60; ++i) list.push_back(marker(i, 39.9 + (i % 6) * 0.0002, 116.4 + (i / 6) * 0.0002, i % 4 == 3));
  map->addMarkers({{"markers", list}});
  runUntilIdle();
  for (int i : {57, 2, 31, 10, 49, 3, 22, 58, 15, 44, 7, 36, 1, 27, 53, 19}) ids.push_back(i % 2 ? json(i) : json(std::to_string(i)));
  ids.push_back("no such marker");
  EXPECT_EQ(map->removeMarkers({{"markerIds", ids}}), json({{"type", "success"}}));
  runUntilIdle();
  std::vector<std::string> normal, shown;
  for (int i = 0; i < 60; ++i) {
    bool gone = false;
    for (const auto& id : ids) gone = gone || id == i || id == std::to_string(i);
    if (!gone && i % 4 != 3) normal.push_back(std::to_string(i));
  }
  std::sort(normal.begin(), normal.end());
  EXPECT_EQ(keys(map->normalMarkers()), normal);
  EXPECT_EQ(map->joinClusterMarkers().size(), 9u);  // 3, 7, 15, 19, 27 and 31 went of the fifteen
  for (const auto& a : view->annotations())
    if (auto m = std::dynamic_pointer_cast<VNAMapMarker>(a); m && typeid(*m) == typeid(VNAMapMarker)) {
      shown.push_back(std::to_string(m->markerModel()->_id));
      EXPECT_TRUE(view->viewForAnnotation(a));
    }
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, normal);
  size_t clustered = 0;
  for (const auto& a : view->annotations())
    if (auto c = std::dynamic_pointer_cast<VNClusterAnnotation>(a)) clustered += c->markers().size();
  EXPECT_EQ(clustered, 9u);
}

// A list long enough to be made in one arena: its markers are updated in place, joined to
// clusters and replaced as any others, and one kept by the caller outlives the replacing.
TEST_F(VNMapTest, ALongListsMarkersAreUpdatedClusteredAndReplaced) {
  json list = json::array();
  for (size_t i = 0; i < VNMap::kArenaMarkers; ++i)
    list.push_back(marker(static_cast<int>(i), 39.9 + (i % 64) * 0.0001, 116.4 + (i / 64) * 0.0001, i % 8 == 7));
  map->addMarkers({{"markers", list}});
  runUntilIdle();
  EXPECT_EQ(map->normalMarkers().size(), VNMap::kArenaMarkers / 8 * 7);
  EXPECT_EQ(map->joinClusterMarkers().size(), VNMap::kArenaMarkers / 8);
  map->addMarkers({{"clear", false},
                   {"markers",
                    {{{"id", 5}, {"latitude", 39.95}, {"longitude", 116.45}, {"title", "moved"}},
                     {{"id", 6}, {"latitude", 39.9}, {"longitude", 116.4}, {"joinCluster", true}}}}});
  runUntilIdle();
  auto five = map->normalMarkers().at("5");
  EXPECT_EQ(five->title(), "moved");
  EXPECT_EQ(five->coordinate().latitude, 39.95);
  EXPECT_EQ(map->joinClusterMarkers().count("6"), 1u);
  map->addMarkers({{"markers", {marker(1, 39.9, 116.4)}}, {"clear", true}});
  runUntilIdle();
  EXPECT_EQ(markersOnMap(), 1u);
  EXPECT_TRUE(map->joinClusterMarkers().empty());
  EXPECT_EQ(five->markerModel()->title, "moved");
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

namespace {
// A native page with the map component registered; requests as the page script sends them.
class VNMapComponentTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    registerVNMapComponent(ClassTable::shared());
    instance = NativePageEngine::shared().createInstance();
  }
  void TearDown() override {
    NativePageEngine::shared().destroyInstance(instance->instanceId());
    runUntilIdle();
    MainQueueFixture::TearDown();
  }
  json request(json r) { return instance->handleScriptRequest(r); }
  void create(const std::string& ref, const std::string& type, json attributes, const char* parent = nullptr) {
    json r = {{"op", "create"}, {"ref", ref}, {"type", type}, {"attributes", std::move(attributes)},
              {"styles", {{"width", 100}, {"height", 60}}}};
    if (parent) r["parent"] = parent;
    ASSERT_EQ(request(r), json({{"value", ref}})) << r.dump();
  }
  std::shared_ptr<VNMapComponent> mapComponent(const std::string& ref = "m") {
    return std::dynamic_pointer_cast<VNMapComponent>(instance->component(ref));
  }
  std::shared_ptr<VNAnnotationView> viewOfMarker(const std::string& id) {
    auto map = mapComponent()->map();
    return std::dynamic_pointer_cast<VNAnnotationView>(map->mapView()->viewForAnnotation(map->normalMarkers().at(id)));
  }
  std::shared_ptr<NativePageInstance> instance;
};
}  // namespace

// Custom callouts: the children of a "cover-view" in the slot "callout", keyed by the text of
// their "markerId", whether the child came before the cover-view joined the map or after.
TEST_F(VNMapComponentTest, CoverViewChildrenBecomeCalloutsByMarkerId) {
  create("m", "map", json::object());
  create("c", "cover-view", {{"slot", "callout"}}, "m");
  create("c7", "cover-view", {{"markerId", 7}}, "c");
  create("plain", "cover-view", json::object(), "c");
  auto map = mapComponent();
  ASSERT_TRUE(map && map->map()->customCallout());
  const auto& callouts = *map->map()->customCallout();
  ASSERT_EQ(callouts.size(), 1u);
  EXPECT_EQ(callouts.at("7"), instance->component("c7"));
  // Not shown as a view of its own.
  EXPECT_FALSE(instance->component("c")->isViewLoaded() && instance->component("c")->view()->superview());
}

// The 27 attributes as a page gives them: the full set when the map is made, then updates
// with only the changed ones.
TEST_F(VNMapComponentTest, EveryAttributeReachesTheMapViewFromThePage) {
  const json point = {{"latitude", 39.9}, {"longitude", 116.4}};
  const json line = {{"points", {point, {{"latitude", 39.91}, {"longitude", 116.41}}}}};
  create("m", "map", {{"longitude", 116.4}, {"latitude", 39.9}, {"scale", 13}, {"showLocation", true}, {"showCompass", true},
                      {"showScale", true}, {"enableOverlooking", true}, {"enableZoom", false}, {"enableScroll", false},
                      {"enableRotate", true}, {"enableSatellite", true}, {"enableTraffic", true}, {"rotate", 30}, {"skew", 20},
                      {"markers", {{{"id", 1}, {"latitude", 39.9}, {"longitude", 116.4}}}}, {"polyline", {line}},
                      {"polygons", {{{"points", {point, {{"latitude", 39.91}, {"longitude", 116.4}}, {{"latitude", 39.9}, {"longitude", 116.41}}}}}}},
                      {"circles", {{{"latitude", 39.9}, {"longitude", 116.4}, {"radius", 50}}}},
                      {"controls", {{{"id", 9}, {"iconPath", kPixelPNG}, {"position", {{"left", 0}, {"top", 0}, {"width", 10}, {"height", 10}}}}}},
                      {"setting", {{"enableBuilding", false}}}, {"enablePoi", false}, {"enableIndoorMap", true},
                      {"minScale", 5}, {"maxScale", 17}, {"layerStyle", "style-1"}});
  runUntilIdle();
  auto map = mapComponent()->map();
  auto view = map->mapView();
  EXPECT_NEAR(view->centerCoordinate().latitude, 39.9, 1e-9);
  EXPECT_DOUBLE_EQ(view->zoomLevel(), 13);
  EXPECT_TRUE(view->showsUserLocation());
  EXPECT_TRUE(view->showsCompass() && view->showsScale() && view->isRotateCameraEnabled() && view->isRotateEnabled());
  EXPECT_FALSE(view->isZoomEnabled() || view->isScrollEnabled());
  EXPECT_EQ(view->mapType(), MapServiceMapTypeSatellite);
  EXPECT_TRUE(view->isShowTraffic());
  EXPECT_DOUBLE_EQ(view->rotationDegree(), 30);
  EXPECT_DOUBLE_EQ(view->cameraDegree(), 20);
  EXPECT_EQ(map->normalMarkers().size(), 1u);
  EXPECT_EQ(map->polylines().size(), 1u);
  EXPECT_EQ(map->polygons().size(), 1u);
  EXPECT_EQ(map->circles().size(), 1u);
  ASSERT_EQ(map->controls().size(), 1u);
  EXPECT_EQ(map->controls()[0]->superview(), view);  // shown once its icon loaded
  EXPECT_FALSE(view->isShowsBuildings() || view->isShowsLabels());
  EXPECT_TRUE(view->isShowsIndoorMap());
  EXPECT_DOUBLE_EQ(view->minZoomLevel(), 5);
  EXPECT_DOUBLE_EQ(view->maxZoomLevel(), 17);
  EXPECT_EQ(view->customMapStyleOptions().styleId, "style-1");
  EXPECT_TRUE(view->customMapStyleEnabled());

  request({{"op", "updateAttributes"}, {"ref", "m"},
           {"attributes", {{"latitude", 30.5}, {"showLocation", false}, {"showCompass", false}, {"enableZoom", true},
                           {"enableSatellite", false}, {"markers", json::array()}, {"polyline", json::array()},
                           {"circles", "no list"}, {"controls", json::array()},
                           {"includePoints", {{{"latitude", 31}, {"longitude", 105}}, {{"latitude", 31.2}, {"longitude", 105.2}}}},
                           {"setting", {{"enableBuilding", true}, {"enablePoi", true}}}}}});
  runUntilIdle();
  advance(1);  // includePoints moves the camera animated
  EXPECT_NEAR(view->centerCoordinate().latitude, 31.1, 0.01);  // "latitude" alone moved nothing
  EXPECT_NEAR(view->centerCoordinate().longitude, 105.1, 0.01);
  EXPECT_FALSE(view->showsUserLocation() || view->showsCompass());
  EXPECT_TRUE(view->isZoomEnabled());
  EXPECT_EQ(view->mapType(), MapServiceMapTypeStandard);
  EXPECT_FALSE(view->customMapStyleEnabled());
  EXPECT_TRUE(map->normalMarkers().empty());
  EXPECT_TRUE(map->polylines().empty());
  EXPECT_EQ(map->circles().size(), 1u);  // not an array: ignored
  EXPECT_TRUE(map->controls().empty());
  EXPECT_TRUE(view->isShowsBuildings() && view->isShowsLabels());
}

// A cover-view whose children were made before it joins a map: the map made after their
// announcement never heard of them, so they count from the join itself.
TEST_F(VNMapComponentTest, ACoverViewJoiningWithChildrenBringsItsCallouts) {
  create("c", "cover-view", {{"slot", "callout"}});
  create("c3", "cover-view", {{"markerId", "3"}}, "c");
  create("c4", "cover-view", {{"markerId", 4.0}}, "c");
  create("m", "map", json::object());
  auto map = mapComponent();
  EXPECT_FALSE(map->map()->customCallout());
  map->addSubcomponent(instance->component("c"), -1);
  ASSERT_TRUE(map->map()->customCallout());
  EXPECT_EQ(*map->map()->customCallout(),
            (VNMap::CustomCallouts{{"3", instance->component("c3")}, {"4", instance->component("c4")}}));
  EXPECT_FALSE(instance->component("c")->view()->superview());
}

// "VNMapCustomCalloutUpdate" replaces the callouts; the markers' views are rebuilt with them
// only once there are as many callouts as normal markers.
TEST_F(VNMapComponentTest, TheCalloutNotificationRebuildsMarkerViewsOnceEveryMarkerHasOne) {
  create("m", "map", {{"latitude", 39.9}, {"longitude", 116.4},
                      {"markers", {{{"id", 1}, {"latitude", 39.9}, {"longitude", 116.4}, {"customCallout", {{"display", "ALWAYS"}}}},
                                   {{"id", 2}, {"latitude", 39.9}, {"longitude", 116.401}},
                                   {{"id", 3}, {"latitude", 39.9}, {"longitude", 116.4}, {"joinCluster", true}},
                                   {{"id", 4}, {"latitude", 39.9}, {"longitude", 116.4}, {"joinCluster", true}}}}});
  create("b1", "cover-view", {{"markerId", 1}});
  create("b2", "cover-view", {{"markerId", "2"}});
  runUntilIdle();
  auto map = mapComponent()->map();
  auto clusters = [&] {
    size_t n = 0;
    for (const auto& a : map->mapView()->annotations()) n += std::dynamic_pointer_cast<VNClusterAnnotation>(a) != nullptr;
    return n;
  };
  ASSERT_EQ(clusters(), 1u);
  auto before = viewOfMarker("1");
  ASSERT_TRUE(before);
  auto post = [&](std::vector<const char*> refs) {
    NSArray::Items items;
    for (const char* ref : refs) items.push_back(instance->component(ref));
    items.push_back(std::make_shared<NSObject>());  // not a component: passed over
    NSNotificationCenter::defaultCenter().postNotificationName("VNMapCustomCalloutUpdate", NSArray::arrayWithItems(items));
    runUntilIdle();
  };
  post({"b1"});  // one callout for two normal markers
  EXPECT_EQ(map->customCallout()->size(), 1u);
  EXPECT_EQ(viewOfMarker("1"), before);
  EXPECT_FALSE(before->customCallout());
  post({"b1", "b2"});
  auto after = viewOfMarker("1");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->customCallout(), instance->component("b1"));
  EXPECT_EQ(viewOfMarker("2")->customCallout(), instance->component("b2"));
  // Shown at once ("ALWAYS"), inside the marker's view.
  EXPECT_EQ(instance->component("b1")->view()->superview(), after);
  EXPECT_FALSE(instance->component("b1")->view()->isHidden());
  EXPECT_EQ(clusters(), 1u);  // the cluster stays
  // An object that is no list is ignored.
  NSNotificationCenter::defaultCenter().postNotificationName("VNMapCustomCalloutUpdate", instance->component("b1"));
  EXPECT_EQ(map->customCallout()->size(), 2u);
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

// With the user's position shown, a compass reading turns its view to true heading − 55 − the
// map's rotation, over 0.1 s; the page's icon replaces the app's picture there and in views
// made later.
TEST_F(VNMapTest, TheUserPositionViewTurnsWithTheCompassAndShowsThePagesIcon) {
  auto& device = DeviceLocation::current();
  device.setPermission(LocationPermission::AuthorizedWhenInUse);
  map->setMapAttribute({{"showLocation", true}, {"enableRotate", true}, {"rotate", 10}});
  device.feed({{39.9, 116.4}});
  runUntilIdle();
  auto shown = map->userLocationAnnotationView();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown, view->userLocationView());
  device.feedHeading({.magneticHeading = 98, .trueHeading = 100, .headingAccuracy = 5});
  runUntilIdle();
  EXPECT_NEAR(degreesOf(shown->transform()), 35, 1e-9);
  advance(0.05);
  const double halfway = degreesOf(shown->presentation().transform);
  EXPECT_GT(halfway, 1);
  EXPECT_LT(halfway, 34);
  advance(0.05);
  EXPECT_NEAR(degreesOf(shown->presentation().transform), 35, 1e-6);

  std::vector<json> answers;
  map->setLocMarkerIcon(kPixelPNG, [&](const json& r) { answers.push_back(r); });
  runUntilIdle();
  EXPECT_EQ(answers, (std::vector<json>{{{"type", "success"}}}));
  ASSERT_TRUE(shown->image());
  EXPECT_EQ(shown->image()->size(), (CGSize{1, 1}));
  // Hidden and shown again: a fresh view takes the page's icon too.
  map->setMapAttribute({{"showLocation", false}});
  map->setMapAttribute({{"showLocation", true}});
  device.feed({{39.91, 116.41}});
  runUntilIdle();
  ASSERT_TRUE(map->userLocationAnnotationView());
  EXPECT_EQ(map->userLocationAnnotationView()->image()->size(), (CGSize{1, 1}));
  // A picture that does not load answers -100 and keeps the icon.
  map->setLocMarkerIcon("data:image/png;base64,AAAA", [&](const json& r) { answers.push_back(r); });
  runUntilIdle();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1]["code"], -100);
  EXPECT_EQ(map->userLocationAnnotationView()->image()->size(), (CGSize{1, 1}));
}
