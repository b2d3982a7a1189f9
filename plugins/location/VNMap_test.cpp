#include "plugins/location/VNMap.h"

#include <gtest/gtest.h>

#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/testing/MainQueueFixture.h"
#include "plugins/location/VNAMapMarker.h"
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
  view->setZoomLevel(12, false);  // every marker in sight
  runUntilIdle();
  EXPECT_EQ(map->normalMarkers().size(), 200u);
  EXPECT_EQ(map->joinClusterMarkers().size(), 200u);  // the last removal ran before the last task
  size_t clustered = 0;
  for (const auto& a : view->annotations())
    if (auto c = std::dynamic_pointer_cast<VNClusterAnnotation>(a)) clustered += c->markers().size();
  EXPECT_EQ(clustered, 200u);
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
