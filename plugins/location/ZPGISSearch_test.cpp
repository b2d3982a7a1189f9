// The maps feature's search object in a real page: the kit requests its POI searches send,
// the result and error scripts the page's callback receives, and answers taken by request.
#include "plugins/location/ZPGISSearch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/kits/mapservice/MapServiceSearchService.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/kits/mapservice/MapServiceAnnotationView.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/kits/mapservice/MapServicePolyline.h"
#include "plugins/location/ZPGISBusline.h"
#include "plugins/location/ZPGISMarker.h"
#include "plugins/location/ZPGISRoute.h"
#include "plugins/location/ZPLocation.h"
#include "plugins/location/ZPMAMapView.h"
#include "plugins/location/ZPMap.h"

using json = nlohmann::json;

namespace {
// Each test drives one search object, "s1", in page "p1". Whatever the page's callback receives is
// pushed to the page's global got in order of arrival, so tests read got by position and not by
// the order of sending.
class ZPGISSearchTest : public PluginEngineFixture {
 protected:
  // The privacy and search services are process-wide, so requests, places and armed failures left
  // by an earlier test are cleared before anything runs. maps.js has to be loaded before the
  // listener is installed, because the listener goes through vexo.maps, and the listener comes
  // before createObject so that no answer for s1 can be missed.
  void SetUp() override {
    PluginEngineFixture::SetUp();
    MapServicePrivacy::shared().reset();
    MapServiceSearchService::shared().reset();
    registerZPLocation(ClassTable::shared());
    startEngine(sampleBundlePath());
    frame = app()->openFrame("p1");
    ASSERT_TRUE(frame->runScriptFile("_www/js/maps.js"));
    eval("var got = []; vexo.maps.__bridge__.on('s1', function (r) { got.push(r); });");
    call("p1", "Maps", "createObject", {"s1", "search", json::array()});
  }
  // The test's own hold on the frame is dropped before the engine is taken down, so the frame
  // doesn't outlive it through this fixture. The shared services are reset once more for whichever
  // test runs next.
  void TearDown() override {
    frame.reset();
    PluginEngineFixture::TearDown();
    MapServicePrivacy::shared().reset();
    MapServiceSearchService::shared().reset();
  }
  // A script that yields no value comes back as JSON null, so an expectation on it fails instead
  // of reading an empty optional.
  json eval(const std::string& script) { return frame->webEngine().evaluate(script).value.value_or(json()); }
  // Sends the page's form of a method call, the object's UUID followed by a pair of name and
  // argument list: method("setPageCapacity", {20}) passes "s1" and ["setPageCapacity", [20]].
  void method(const std::string& name, json args) { call("p1", "Maps", "updateObject", {"s1", {name, args}}); }
  std::vector<json> requests() { return MapServiceSearchService::shared().requestLog(); }
  std::shared_ptr<ZPMap> plugin() { return std::dynamic_pointer_cast<ZPMap>(app()->pluginFor(frame, "Maps")); }
  // Creates the view the way a page does and then fetches the object the plugin keeps under that
  // UUID. The result is null if nothing is kept there or it is of another class.
  std::shared_ptr<ZPMAMapView> mapView(const std::string& uuid) {
    call("p1", "Maps", "createObject", {uuid, "mapview", {json::object(), 0, 0, 320, 400}});
    return std::dynamic_pointer_cast<ZPMAMapView>(plugin()->nativeObjectForKey(uuid));
  }
  // Each answer's state, and its first route's marker count or POI count.
  json states() {
    // The pair is type first, state second. In these tests type 0 is a POI answer and 1 a route
    // answer, state 0 a success and -1 an error, so [[1,-1],[1,0]] is a failed route search
    // followed by a planned one.
    return eval("got.map(function (r) { return [r.__type__, r.__state__]; })");
  }

  std::shared_ptr<QLRCoreAppFrame> frame;
};

// Both elements are pairs that start with a string, so the JSON library builds an object with two
// keys here, not an array of arrays.
const json kTiananmen = {{"longitude", 116.3975}, {"latitude", 39.9087}};
// Places of the kit's world file (a grid of ways east of the centre of Chengdu).
const json kParkGate = {{"longitude", 104.08}, {"latitude", 30.64}};

// The instruction repeats the polyline, so a marker's title tells which step it came from. It is
// built from the member because the parameter has been moved from by then.
MapServiceStep step(std::string orientation, std::string polyline) {
  MapServiceStep s;
  s.orientation = std::move(orientation);
  s.polyline = std::move(polyline);
  s.instruction = "along " + s.polyline;
  return s;
}

// Writes "type/degree" and a space for each marker, in order, so expected strings end in a space:
// a start heading east and an end give "0/90 1/0 ".
std::string markersOf(const ZPGISOverlay& route) {
  std::string text;
  for (const auto& m : route.markers) text += std::to_string(m->type()) + "/" + std::to_string(m->degree()) + " ";
  return text;
}
}  // namespace

TEST_F(ZPGISSearchTest, TheThreePOISearchesSendTheirRequestsWithThePageAndCapacity) {
  // No search has been sent yet: SetUp alone must have brought about these privacy calls, in this
  // order.
  EXPECT_EQ(MapServicePrivacy::shared().calls(MapServiceKitClass::Search),
            (std::vector<std::string>{"show 1 1", "agree 1"}));
  // The capacity is kept by the search object and goes out as the offset of the requests that
  // follow.
  method("setPageCapacity", {20});
  // The page counts result pages from 0 and the kit from 1, so the index 1 in the last slot leaves
  // as page 2. The bounds search below passes no index and leaves as page 1.
  method("poiSearchNearBy", {"天安门", kTiananmen, 500, 1});
  method("poiSearchInbounds", {"塔", {{"longitude", 121}, {"latitude", 31}}, {{"longitude", 122}, {"latitude", 32}}});
  method("poiSearchInCity", {"上海", "塔", 0});
  // Missing or wrongly typed slots send nothing.
  method("poiSearchNearBy", {"天安门", kTiananmen});
  method("poiSearchInbounds", {"塔", kTiananmen});
  method("poiSearchInCity", {"上海"});
  const auto sent = requests();
  // Six searches were called and only the three complete ones may have reached the service.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0]["kind"], "poiAround");
  EXPECT_EQ(sent[0]["radius"], 500);
  EXPECT_EQ(sent[0]["sortrule"], 1);
  EXPECT_EQ(sent[0]["page"], 2);
  EXPECT_EQ(sent[0]["offset"], 20);
  EXPECT_EQ(sent[1]["kind"], "poiPolygon");
  EXPECT_EQ(sent[1]["page"], 1);
  EXPECT_EQ(sent[2]["kind"], "poiKeywords");
  EXPECT_EQ(sent[2]["city"], "上海");
  runUntilIdle();
  // The page turns the nested result into one string, which is parsed again here, so a whole row
  // per answer can be compared at once.
  const json got = eval("JSON.stringify(got.map(function (r) {"
                        "  return [r.__state__, r.totalNumber, r.currentNumber, r.pageNumber, r.pageIndex,"
                        "          r.poiList.map(function (p) { return p.name; })]; }))");
  // In the first row one place matches in total, but page 2 was asked for, so it holds 0 places
  // while the page count is 1. The page index comes back in the kit's counting, 2 for the 1 the
  // page passed.
  EXPECT_EQ(json::parse(got.get<std::string>()),
            json::parse(R"([[0,1,0,1,2,[]],[0,1,1,1,1,["东方明珠广播电视塔"]],[0,2,2,1,1,["东方明珠广播电视塔","广州塔"]]])"));
}

TEST_F(ZPGISSearchTest, APOIAnswerCarriesQuotedTextsAndTheServicesFailureTheErrorScript) {
  MapServicePOI poi;
  // An apostrophe, a backslash, a double quote or a newline would each end or alter a script
  // string if it were put in unescaped. Reading the same name back inside the page shows that the
  // text survived the trip.
  poi.name = "O'Brien's \\ \"塔\"\n";
  poi.address = "1 Main St";
  poi.tel = "010-1234";
  poi.location = {39.9, 116.4};
  MapServiceSearchService::shared().setPOIs(std::vector<MapServicePOI>(25, poi));
  method("setPageCapacity", {10});
  method("poiSearchInCity", {"", "O'Brien"});
  // Armed after the first search was sent, so the failure falls on the second one only.
  MapServiceSearchService::shared().failNext(1802);
  method("poiSearchInCity", {"", "塔"});
  runUntilIdle();
  EXPECT_EQ(eval("got.length"), 2);
  EXPECT_EQ(eval("got[0].poiList[0].name"), poi.name);
  EXPECT_EQ(eval("got[0].poiList[0].phone"), "010-1234");
  EXPECT_EQ(eval("got[0].poiList[0].point.latitude"), 39.9);
  // 25 places at 10 a page: the total is 25, this page carries 10, and there are 3 pages.
  EXPECT_EQ(eval("[got[0].totalNumber, got[0].currentNumber, got[0].pageNumber]"), json({25, 10, 3}));
  // A failed POI search still tells its type, 0, so the page can match it to the kind of search.
  // It has no poiList, and the page's undefined arrives here as null.
  EXPECT_EQ(eval("[got[1].__state__, got[1].__type__, got[1].poiList]"), json({-1, 0, nullptr}));
}

TEST_F(ZPGISSearchTest, PoliciesTakeOnlyTheirTablesNames) {
  // Made directly and not through the page, so that its policy getters can be read.
  auto search = ZPGISSearch::initWithUUID("s2", "p1");
  search->setTransitPolicyJS({"TRANSIT_WALK_FIRST"});
  search->setTransitPolicyJS({"TRANSIT_FASTEST"});
  search->setDrivingPolicyJS({"DRIVING_NO_EXPRESSWAY"});
  search->setDrivingPolicyJS({6});
  EXPECT_EQ(search->transitPolicy(), 3);
  EXPECT_EQ(search->drivingPolicy(), 6);
  struct Case {
    int64_t total, capacity, pages;
  };
  MapServicePOI poi;
  poi.name = "站";
  // The expected count is total / capacity in whole numbers, plus one: 25 / 10 gives 3, and so
  // does 20 / 10, where the total fills its pages exactly. No places still make 1 page, and a
  // capacity of 0 must answer 1 as well.
  for (const auto& c : std::vector<Case>{{25, 10, 3}, {20, 10, 3}, {0, 10, 1}, {4, 0, 1}}) {
    MapServiceSearchService::shared().setPOIs(std::vector<MapServicePOI>(static_cast<size_t>(c.total), poi));
    // The listener looks got up by name on each call, so a fresh array is enough to make got[0]
    // the answer of this case.
    eval("got = [];");
    method("setPageCapacity", {c.capacity});
    method("poiSearchInCity", {"", "站"});
    runUntilIdle();
    EXPECT_EQ(eval("got[0].pageNumber"), c.pages) << c.total << "/" << c.capacity;
  }
}

TEST_F(ZPGISSearchTest, ASecondRouteSearchWhileOneRunsIsRefusedAtOnceAndTheFirstStillAnswers) {
  // The start is a point and the end a name with its city, so only the end needs geocoding before
  // the route can be planned.
  method("drivingSearch", {kParkGate, "成都", "春熙坊", "成都"});
  EXPECT_TRUE(plugin()->nativeObjectForKey("s1"));
  method("drivingSearch", {"西城公园", "成都", "春熙坊", "成都"});
  method("walkingSearch", {kParkGate, "成都", "春熙坊"});  // a slot missing: nothing
  runUntilIdle();
  // The refusal needs no service and so arrives first, although its search was called second. The
  // walking search with a missing slot leaves no answer at all.
  EXPECT_EQ(states(), json::parse("[[1,-1],[1,0]]"));
  EXPECT_EQ(eval("[got[1].routeNumber, got[1].routeList.length, got[1].startPosition.longitude, got[1].endPosition.latitude]"),
            json({1, 1, 104.08, 30.66}));
  EXPECT_EQ(eval("got[1].routeList[0].distance"), 4137);
  // indexOf returning 0 means that the generated UUID starts with this prefix.
  EXPECT_EQ(eval("got[1].routeList[0]._UUID_.indexOf('nativeroute')"), 0);
  // The native route leaves its tip unset, and the page sees an empty text instead.
  EXPECT_EQ(eval("got[1].routeList[0].routeTip"), "");
  EXPECT_EQ(eval("got[1].routeList[0].pointCount == got[1].routeList[0].pointList.length"), true);
  // The chain asked for the end only, then planned with the driving policy.
  const auto sent = requests();
  // Two requests in all also show that the refused search sent none: its start was a name and
  // would have needed a geocoding request.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["address"], "春熙坊");
  EXPECT_EQ(sent[0]["city"], "成都");
  EXPECT_EQ(sent[1]["kind"], "driving");
  EXPECT_EQ(sent[1]["destination"], json({{"latitude", 30.66}, {"longitude", 104.1}}));
  // Idle again.
  method("walkingSearch", {kParkGate, "成都", "春熙坊", "成都"});
  runUntilIdle();
  EXPECT_EQ(eval("got[2].__state__"), 0);
}

TEST_F(ZPGISSearchTest, APlaceThatGeocodesToNothingAnswersTheRouteErrorAndTheSearchIsIdleAgain) {
  method("transitSearch", {"nowhere at all", "春熙坊", "成都"});
  runUntilIdle();
  EXPECT_EQ(states(), json::parse("[[1,-1]]"));
  // The failed search leaves the object registered, so the page can go on using the same UUID.
  EXPECT_FALSE(plugin()->nativeObjectForKey("s1") == nullptr);
  method("transitSearch", {kParkGate, "人民东路小学", "成都"});
  runUntilIdle();
  EXPECT_EQ(states(), json::parse("[[1,-1],[1,0]]"));
  // A geocoding failure, a planning failure and a plan with nothing all answer the error.
  const json school = {{"longitude", 104.093}, {"latitude", 30.6505}};
  eval("got = [];");
  // The start is a name, so the next request is its geocoding and that is where the failure lands.
  MapServiceSearchService::shared().failNext(1802);
  method("walkingSearch", {"西城公园", "成都", school, ""});
  runUntilIdle();
  // Both ends are points, so nothing is geocoded and the failure meets the planning request
  // itself.
  MapServiceSearchService::shared().failNext(1100);
  method("walkingSearch", {kParkGate, "", school, ""});
  runUntilIdle();
  MapServiceSearchService::shared().findNothingNext();
  method("walkingSearch", {kParkGate, "", school, ""});
  runUntilIdle();
  // The same search with nothing armed succeeds, which it could not if one of the three errors had
  // left the search busy.
  method("walkingSearch", {kParkGate, "", school, ""});
  runUntilIdle();
  EXPECT_EQ(states(), json::parse("[[1,-1],[1,-1],[1,-1],[1,0]]"));
}

TEST_F(ZPGISSearchTest, POIAnswersAndFailuresDuringARouteSearchReachTheSearchAndTheRouteGoesOn) {
  method("drivingSearch", {"西城公园", "成都", "春熙坊", "成都"});
  method("poiSearchInCity", {"成都", "医院"});
  // The route's first request and the hospital search are already sent, so only the park search
  // below fails.
  MapServiceSearchService::shared().failNext(1802);
  method("poiSearchInCity", {"成都", "公园"});
  runUntilIdle();
  // The route still has requests to make after its geocoding and therefore answers last, untouched
  // by the POI failure before it.
  EXPECT_EQ(states(), json::parse("[[0,0],[0,-1],[1,0]]"));
  EXPECT_EQ(eval("got[0].poiList.map(function (p) { return p.name; })"), json({"人民医院"}));
}

TEST_F(ZPGISSearchTest, AnAnswerOutOfOrderReachesItsOwnScript) {
  // Holds back the answer to the next request only, so the walking search sent after it overtakes
  // it.
  MapServiceSearchService::shared().delayNext(5);
  method("poiSearchInCity", {"成都", "人民"});
  method("walkingSearch", {kParkGate, "", {{"longitude", 104.09}, {"latitude", 30.65}}, ""});
  runUntilIdle();
  // Running until idle doesn't move the clock, so the delayed POI answer is still out. It comes
  // only with advance(5).
  EXPECT_EQ(states(), json::parse("[[1,0]]"));
  advance(5);
  EXPECT_EQ(states(), json::parse("[[1,0],[0,0]]"));
  EXPECT_EQ(eval("got[0].routeList[0].distance"), 1467);
}

TEST_F(ZPGISSearchTest, APlannedRouteGoesOnAMapByItsUUIDAndHideTakesItsLineOffAndHidesItsMarkers) {
  auto view = mapView("m1");
  ASSERT_TRUE(view);
  method("drivingSearch", {kParkGate, "", {{"longitude", 104.09}, {"latitude", 30.66}}, ""});
  runUntilIdle();
  const std::string uuid = eval("got[0].routeList[0]._UUID_");
  // The plugin keeps the planned route under the UUID the page was given, which is how the page
  // can name it in later calls.
  auto route = std::dynamic_pointer_cast<ZPGISRoute>(plugin()->nativeObjectForKey(uuid));
  ASSERT_TRUE(route);
  // Start north on the expressway, east on the avenue, the end.
  EXPECT_EQ(markersOf(*route), "0/0 4/90 1/0 ");
  call("p1", "Maps", "updateObject", {"m1", {"addOverlay", {uuid}}});
  ASSERT_EQ(view->routes().size(), 1u);
  auto kit = view->mapView();
  // Reads the overlays afresh on each call and compares by identity, so it reports this very line
  // and not one that looks like it.
  auto onMap = [&] {
    const auto overlays = kit->overlays();
    return std::find(overlays.begin(), overlays.end(), route->polyline) != overlays.end();
  };
  EXPECT_TRUE(onMap());
  EXPECT_EQ(kit->annotations().size(), 3u);
  call("p1", "Maps", "updateObject", {uuid, {"hide", json::array()}});
  EXPECT_FALSE(onMap());
  // Hiding takes the line off the map but leaves the markers on it: each is still found there,
  // with both the marker and its view hidden.
  for (const auto& m : route->markers) {
    EXPECT_TRUE(m->hidden());
    EXPECT_TRUE(kit->viewForAnnotation(m)->isHidden());
  }
  call("p1", "Maps", "updateObject", {uuid, {"show", json::array()}});
  EXPECT_TRUE(onMap());
  EXPECT_FALSE(kit->viewForAnnotation(route->markers[0])->isHidden());
  // Closing the map hands back the UUIDs of the overlays it held, here the one route.
  EXPECT_EQ(view->close(), std::vector<std::string>{uuid});
}

TEST_F(ZPGISSearchTest, ADrivingPlansMarkersFollowItsStepsAndTheirViewsTheirTypes) {
  MapServicePath path;
  path.distance = 900;
  // The steps cover three cases: a plain direction, none, and a diagonal. East makes the start
  // marker point to 90, the missing direction gives type 3, and the northeast step keeps type 4
  // with degree 0. The end marker is added after the steps.
  path.steps = {step("东", "104.08,30.64;104.09,30.64"), step("", "104.09,30.64;104.09,30.65"),
                step("东北", "104.09,30.65;104.10,30.66")};
  // Coordinates are given latitude first here, while the polyline texts above have the longitude
  // first.
  auto route = ZPGISRoute::routeWithRoute(path, {30.64, 104.08}, {30.66, 104.1});
  EXPECT_EQ(markersOf(*route), "0/90 3/0 4/0 1/0 ");
  EXPECT_EQ(route->markers[3]->coordinate().latitude, 30.66);
  EXPECT_EQ(route->markers[0]->title(), "along 104.08,30.64;104.09,30.64");
  EXPECT_EQ(route->markers[3]->title(), "terminal point");
  // Two points from each of three steps. The points where steps meet are counted twice, not
  // merged.
  EXPECT_EQ(route->pointCount, 6u);
  EXPECT_EQ(route->distance, 900u);
  EXPECT_FALSE(route->routeTip);
  auto view = mapView("m1");
  route->setUUID("r1");
  view->addGISOverlay(route);
  std::vector<std::string> reuseIds;
  for (const auto& m : route->markers) reuseIds.push_back(view->mapView()->viewForAnnotation(m)->reuseIdentifier());
  // One identifier per marker type, in the order 0, 3, 4, 1, so a view is reused only for markers
  // of the same type.
  EXPECT_EQ(reuseIds, (std::vector<std::string>{"start_node", "rail_node", "route_node", "end_node"}));
  // The start and end pins stand on their point; the arrow is turned, so it is no wider than
  // its square bounds allow.
  const auto start = view->mapView()->viewForAnnotation(route->markers[0]);
  // The offset lifts the view by half its height, which puts its bottom edge on the coordinate: a
  // view 40 high would move by -20.
  EXPECT_EQ(start->centerOffset().y, -start->bounds().size.height / 2);
  EXPECT_TRUE(view->mapView()->viewForAnnotation(route->markers[2])->image());
}

TEST_F(ZPGISSearchTest, ATransitPlansMarkersAreStartWalkBusAndEnd) {
  MapServiceTransit transit;
  transit.distance = 2000;
  MapServiceSegment walkAndRide;
  // The walking part is optional and must be given a value before its steps can be filled in.
  walkAndRide.walking = MapServiceWalking{};
  walkAndRide.walking->steps = {step("南", "104.08,30.65;104.08,30.64"), step("东", "104.08,30.64;104.09,30.64")};
  MapServiceBusLine line;
  line.name = "1路";
  line.departureStop.name = "A站";
  line.arrivalStop.name = "C站";
  // One stop between getting on and off, which the title checked below counts as "via 1 station".
  line.viaBusStops.resize(1);
  line.polyline = "104.09,30.64;104.09,30.65;104.10,30.65";
  walkAndRide.buslines = {line};
  MapServiceSegment walkOn;
  walkOn.walking = MapServiceWalking{};
  walkOn.walking->steps = {step("西南", "104.10,30.65;104.095,30.645")};
  transit.segments = {walkAndRide, walkOn};
  auto busline = ZPGISBusline::routeWithMABus(transit);
  // South starts the plan at 180, east follows at 90, the ride is type 2, the southwest walk of
  // the second segment has degree 0, and the end closes the list.
  EXPECT_EQ(markersOf(*busline), "0/180 4/90 2/0 4/0 1/0 ");
  EXPECT_EQ(busline->markers[2]->title(), "Take 1路: get on at A站 and get off at C站 via 1 station");
  // 2 + 2 points for the first walk, 3 for the ride and 2 for the second walk.
  EXPECT_EQ(busline->pointCount, 9u);  // each step's and the ride's points, in turn
  // A plan that starts with the ride: the bus marker is the start.
  transit.segments[0].walking.reset();
  EXPECT_EQ(markersOf(*ZPGISBusline::routeWithMABus(transit)), "0/0 4/0 1/0 ");
  // Its line draws on a map.
  auto view = mapView("m1");
  view->addGISOverlay(busline);
  EXPECT_TRUE(view->mapView()->rendererForOverlay(busline->polyline));
}
