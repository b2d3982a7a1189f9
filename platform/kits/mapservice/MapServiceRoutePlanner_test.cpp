// Routes on the kit's world file: A* over its road graph by the driving strategies, walking
// on footways, the steps per road with their compass texts, and transit plans.
#include "platform/kits/mapservice/MapServiceRoutePlanner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {
// Grid points of the world file: columns x0..x2 (longitude 104.08 .. 104.10), rows y0..y2
// (latitude 30.64 .. 30.66).
MapServiceGeoPoint at(int x, int y) { return {30.64 + 0.01 * y, 104.08 + 0.01 * x}; }

// Flattens a path to "road orientation metres; " per step, so one comparison pins the order, the
// compass text and the rounded length together. Instructions and polylines are left out and
// checked on their own.
std::string steps(const MapServicePath& path) {
  std::string text;
  for (const auto& step : path.steps) text += step.road + " " + step.orientation + " " + std::to_string(step.distance) + "; ";
  return text;
}

MapServiceRouteSearchResponse drive(MapServiceGeoPoint from, MapServiceGeoPoint to, int64_t strategy) {
  MapServiceDrivingCalRouteSearchRequest request;
  request.origin = from;
  request.destination = to;
  request.strategy = strategy;
  return MapServiceRoutePlanner(MapServiceWorld::shared()).driving(request);
}
}  // namespace

// Pins the data the expectations below rest on, so a changed world file shows up here and not only
// as odd route lengths. The emptiness check must stop the test, since front() on an empty vector
// is undefined.
TEST(MapServiceRoutePlannerTest, TheWorldFileHasItsWaysPOIsAndLines) {
  const auto& world = MapServiceWorld::shared();
  EXPECT_EQ(world.ways().size(), 7u);
  EXPECT_EQ(world.busLines().size(), 3u);
  ASSERT_FALSE(world.pois().empty());
  EXPECT_EQ(world.pois().front().name, "西城公园");
  EXPECT_EQ(world.pois().front().tel, "028-86000001");
  EXPECT_EQ(world.pois().front().postcode, "610041");
  EXPECT_FALSE(world.streetNumbers().empty());
}

// The trip goes two rows north and one column east. A row of 0.01 degrees is about 1112 m, so two
// give 2224; a column shrinks with the cosine of the latitude to about 957, and the sum is 3181.
TEST(MapServiceRoutePlannerTest, DrivingTakesTheExpresswayUnlessTheStrategyAvoidsIt) {
  const auto fastest = drive(at(0, 0), at(1, 2), 0);
  ASSERT_EQ(fastest.count, 1);
  EXPECT_EQ(steps(fastest.route->paths[0]), "西城大道 北 2224; 蜀都大道 东 957; ");
  EXPECT_EQ(fastest.route->paths[0].distance, 3181);
  EXPECT_EQ(fastest.route->paths[0].steps[0].instruction, "沿西城大道向北行驶2224米");
  // The corner at 104.08, 30.66 ends the first step and starts the second, yet appears once in the
  // whole path's polyline; the second step's own polyline repeats it as its start.
  EXPECT_EQ(fastest.route->paths[0].polyline,
            "104.080000,30.640000;104.080000,30.650000;104.080000,30.660000;104.090000,30.660000");
  EXPECT_EQ(fastest.route->paths[0].steps[1].polyline, "104.080000,30.660000;104.090000,30.660000");

  const auto local = drive(at(0, 0), at(1, 2), 6);
  ASSERT_EQ(local.count, 1);
  // On the grid the way round is just as long, so only the road names and the longer duration tell
  // the two strategies apart.
  EXPECT_EQ(local.route->paths[0].distance, 3181);
  EXPECT_EQ(steps(local.route->paths[0]).find("西城大道"), std::string::npos) << steps(local.route->paths[0]);
  EXPECT_GT(local.route->paths[0].duration, fastest.route->paths[0].duration);
  // Drivers keep off the footway that walkers take.
  const auto walk = [] {
    MapServiceWalkingRouteSearchRequest request;
    request.origin = at(0, 0);
    request.destination = at(1, 1);
    return MapServiceRoutePlanner(MapServiceWorld::shared()).walking(request);
  }();
  ASSERT_EQ(walk.count, 1);
  // The footway cuts the grid cell diagonally: the root of 1112² + 957² is about 1467 m, against
  // 1112 + 957 = 2069 m for the drive below.
  EXPECT_EQ(steps(walk.route->paths[0]), "滨江步道 东北 1467; ");
  EXPECT_EQ(walk.route->paths[0].steps[0].instruction, "沿滨江步道向东北步行1467米");
  EXPECT_EQ(drive(at(0, 0), at(1, 1), 0).route->paths[0].distance, 2069);
}

// The school's nearest node is the crossing at 104.09, 30.65, about 292 m away, which added to the
// 1112 m row gives 1404. The step keeps its compass text "北" although that last stretch heads
// mostly east.
TEST(MapServiceRoutePlannerTest, APositionOffTheRoadsJoinsTheNearestNode) {
  const MapServiceGeoPoint school{30.6505, 104.093};
  const auto route = drive(at(1, 0), school, 2);
  ASSERT_EQ(route.count, 1);
  const auto& path = route.route->paths[0];
  // The last stretch off the road counts to the last step.
  EXPECT_EQ(steps(path), "人民南路 北 1404; ");
  EXPECT_EQ(path.polyline, "104.090000,30.640000;104.090000,30.650000;104.093000,30.650500");
}

TEST(MapServiceRoutePlannerTest, NoRouteBetweenWaysThatDoNotMeet) {
  // The two ways share no point. The JSON gives longitude first, while MapServiceGeoPoint takes
  // latitude first. Both ends of the request lie exactly on way points, so the missing link is
  // what leaves no route.
  const auto world = MapServiceWorld::fromJSON(json::parse(R"({"ways": [
      {"name": "A", "points": [[104.0, 30.0], [104.01, 30.0]]},
      {"name": "B", "points": [[105.0, 30.0], [105.01, 30.0]]}]})"));
  MapServiceDrivingCalRouteSearchRequest request;
  request.origin = MapServiceGeoPoint{30.0, 104.0};
  request.destination = MapServiceGeoPoint{30.0, 105.01};
  const auto response = MapServiceRoutePlanner(world).driving(request);
  EXPECT_EQ(response.count, 0);
  // A failed search still carries a route object, so callers must look at the count or at the
  // empty paths, not at whether the route is present.
  ASSERT_TRUE(response.route);
  EXPECT_TRUE(response.route->paths.empty());
}

TEST(MapServiceRoutePlannerTest, TransitWalksToAStopRidesALineAndWalksOn) {
  MapServiceTransitRouteSearchRequest request;
  request.origin = at(0, 0);
  request.destination = MapServiceGeoPoint{30.6505, 104.093};
  request.city = "成都";
  const auto response = MapServiceRoutePlanner(MapServiceWorld::shared()).transit(request);
  ASSERT_GE(response.count, 1);
  const auto& best = response.route->transits[0];
  ASSERT_EQ(best.segments.size(), 2u);
  // The plan starts at a stop, so it starts with the ride.
  EXPECT_FALSE(best.segments[0].walking);
  ASSERT_EQ(best.segments[0].buslines.size(), 1u);
  const auto& bus = best.segments[0].buslines[0];
  EXPECT_EQ(bus.name, "1路(西城公园-人民东路东)");
  EXPECT_EQ(bus.departureStop.name, "西城公园站");
  EXPECT_EQ(bus.arrivalStop.name, "人民南路站");
  EXPECT_EQ(bus.viaBusStops.size(), 1u);
  ASSERT_TRUE(best.segments[1].walking);
  EXPECT_TRUE(best.segments[1].buslines.empty());
  // The closing walk is the plan's only one, so its length must equal the plan's total walking
  // distance.
  EXPECT_EQ(best.walkingDistance, best.segments[1].walking->distance);
}

TEST(MapServiceRoutePlannerTest, CompassTexts) {
  struct Case {
    double bearing;
    const char* text;
  };
  // Each text covers 45 degrees centred on its direction, and the lower edge belongs to the
  // sector: 22.4 is still north, 22.5 already north-east. 359 checks the wrap back to north.
  for (const auto& c : std::vector<Case>{{0, "北"}, {22.4, "北"}, {22.5, "东北"}, {90, "东"}, {135, "东南"}, {180, "南"},
                                         {225, "西南"}, {270, "西"}, {315, "西北"}, {359, "北"}})
    EXPECT_STREQ(MapServiceRoutePlanner::compassText(c.bearing), c.text) << c.bearing;
  EXPECT_NEAR(MapServiceRoutePlanner::bearing(at(0, 0), at(1, 0)), 90, 0.01);
}
