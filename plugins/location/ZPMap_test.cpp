// The maps feature in process on the sample bundle: the kit's callbacks turned into page
// scripts that run in a real page, and the geocoding queue as the kit sees it.
#include "plugins/location/ZPMap.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/device/Device.h"
#include "platform/device/MapsApp.h"
#include "platform/device/URLOpener.h"
#include "platform/kits/mapservice/MapServiceSearchService.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/PluginEngineFixture.h"
#include "plugins/location/ZPLocation.h"
#include "plugins/location/ZPMAMapView.h"
#include "plugins/location/ZPMapMarker.h"

using json = nlohmann::json;

namespace {
// Runs each test against a fresh engine with one open page, p1. The helpers read the logs that the
// process-wide kit, maps app and URL opener objects keep.
class ZPMapTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    // These objects outlive a test, so entries left by an earlier one would be counted here. They
    // are cleared before the engine starts.
    MapServicePrivacy::shared().reset();
    MapServiceSearchService::shared().reset();
    MapsApp::shared().reset();
    URLOpener::shared().reset();
    registerZPLocation(ClassTable::shared());
    startEngine(sampleBundlePath());
    frame = app()->openFrame("p1");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // page's maps script.
    ASSERT_TRUE(frame->runScriptFile("_www/js/maps.js"));
  }
  void TearDown() override {
    // The page is let go before the base takes the engine down, so the fixture does not hold it
    // past its engine.
    frame.reset();
    PluginEngineFixture::TearDown();
    MapServicePrivacy::shared().reset();
    MapServiceSearchService::shared().reset();
    MapsApp::shared().reset();
    URLOpener::shared().reset();
    // Undoes the system version that the maps hand-off test sets, which would otherwise carry over
    // into later tests.
    Device::current().reset();
  }
  // The addresses of the geocode requests the kit received, in order.
  std::vector<std::string> geocoded() {
    std::vector<std::string> out;
    // An entry reads "c in x" when its city is a string and just "a" otherwise. The lookup on a
    // const object needs the city key to be present in each entry.
    for (const auto& r : MapServiceSearchService::shared().requestLog())
      out.push_back(r.value("address", "") + (r["city"].is_string() ? " in " + r["city"].get<std::string>() : ""));
    return out;
  }
  std::vector<std::string> clients() { return MapServiceSearchService::shared().clientLog(); }
  // A script that gives no value reads as null, so a comparison fails instead of throwing.
  json eval(const std::string& script) { return frame->webEngine().evaluate(script).value.value_or(json()); }
  std::shared_ptr<ZPMap> plugin() { return std::dynamic_pointer_cast<ZPMap>(app()->pluginFor(frame, "Maps")); }

  std::shared_ptr<QLRCoreAppFrame> frame;
};
}  // namespace

TEST_F(ZPMapTest, ATapOnAMapViewWithAQuoteInItsUUIDCallsThePagesCallbackWithThatUUID) {
  // The handler stays silent unless the event script parses. An unescaped quote from m'1 would end
  // a single-quoted string early and leave tapped null.
  eval("var tapped = null; vexo.maps.__bridge__.on(\"m'1\", function (args, id) {"
       "  tapped = [id, args.callbackType, args.payload.longitude]; });");
  call("p1", "Maps", "createObject", {"m'1", "mapview", {json::object(), 0, 0, 320, 400}});
  auto view = std::dynamic_pointer_cast<ZPMAMapView>(plugin()->nativeObjectForKey("m'1"));
  ASSERT_TRUE(view);
  // The coordinate is latitude first. 116.25 is exact in binary, so it can be compared for
  // equality after its trip through script text.
  view->didSingleTappedAtCoordinate(*view->mapView(), {39.9, 116.25});
  runUntilIdle();
  EXPECT_EQ(eval("tapped"), (json{"m'1", "click", 116.25}));
}

TEST_F(ZPMapTest, GeocodesReachTheKitOneAfterAnotherWithOneSearchClient) {
  // An empty address is turned away before the kit: no request is logged and no client is made.
  // Its answer is checked with the others below.
  call("p1", "Maps", "geocode", {"", json::object(), "g0"});
  EXPECT_TRUE(geocoded().empty());
  EXPECT_TRUE(clients().empty());
  call("p1", "Maps", "geocode", {"a", json::object(), "g1"});
  call("p1", "Maps", "geocode", {"b", json::object(), "g2"});
  call("p1", "Maps", "geocode", {"c", {{"city", "x"}}, "g3"});
  // Only the first is with the kit until it answers.
  EXPECT_EQ(clients(), (std::vector<std::string>{"made"}));
  EXPECT_EQ(geocoded(), (std::vector<std::string>{"a"}));
  // One pair of privacy calls is logged although three geocodes are waiting.
  EXPECT_EQ(MapServicePrivacy::shared().calls(MapServiceKitClass::Search),
            (std::vector<std::string>{"show 1 1", "agree 1"}));
  runUntilIdle();
  // Each answer lets the next request go, so the order of the calls is kept. The single client is
  // dropped after the queue has drained.
  EXPECT_EQ(geocoded(), (std::vector<std::string>{"a", "b", "c in x"}));
  EXPECT_EQ(clients(), (std::vector<std::string>{"made", "dropped"}));
  for (const char* id : {"g0", "g1", "g2", "g3"}) {
    auto answers = answersTo(id);
    // Exactly one answer each. The assertion also guards the index below it.
    ASSERT_EQ(answers.size(), 1u) << id;
    EXPECT_EQ(answers[0].status(), 2) << id;
    // g0 carries -1, the code for the empty address, while the three that reached the kit come
    // back with -99.
    EXPECT_EQ(answers[0].message()["code"], std::string(id) == "g0" ? -1 : -99) << id;
  }
}

TEST_F(ZPMapTest, AKitFailureIsAnsweredWithItsCodeAndText) {
  call("p1", "Maps", "geocode", {"天安门", json::object(), "g1"});
  runUntilIdle();
  // Armed only after g1 has been answered, so the failure falls on g2.
  MapServiceSearchService::shared().failNext(1802, "connection timed out");
  call("p1", "Maps", "geocode", {"天安门", json::object(), "g2"});
  runUntilIdle();
  EXPECT_EQ(answersTo("g1").at(0).status(), 1);
  // The whole message is compared, so an extra key would fail as well as a wrong code.
  EXPECT_EQ(answersTo("g2").at(0).message(), json({{"code", 1802}, {"message", "connection timed out"}}));
  EXPECT_EQ(plugin()->errorURL(), "https://lbs.mapservice.invalid/api/ios-sdk/guide/map-tool/errorcode/");
}

TEST_F(ZPMapTest, TheSystemMapsHandOffFollowsTheSystemVersionOrdinal) {
  // The destination comes first and the start last. The four numbers differ, so swapped points or
  // swapped axes would show.
  const json args = {{{"longitude", 116.5}, {"latitude", 39.25}}, "家", {{"longitude", 116.25}, {"latitude", 39.5}}};
  struct Case {
    const char* version;
    bool mapItems;
  };
  // As text "17.0" sorts before "6.0" and "7.1", though it is the largest number. The cases pin it
  // to the URL route and the other two to map items.
  for (const auto& c : std::vector<Case>{{"7.1", true}, {"6.0", true}, {"17.0", false}}) {
    MapsApp::shared().reset();
    URLOpener::shared().reset();
    auto profile = Device::current().profile();
    profile.systemVersion = c.version;
    Device::current().setProfile(profile);
    call("p1", "Maps", "execMethod", {"map", {"openSysMap", args}});
    runUntilIdle();
    if (c.mapItems) {
      // The hand-off reverses the argument order: the start is the first item and has no name, the
      // destination follows with its name.
      EXPECT_EQ(MapsApp::shared().handoffs(),
                (std::vector<json>{{{"items", {{{"latitude", 39.5}, {"longitude", 116.25}},
                                               {{"latitude", 39.25}, {"longitude", 116.5}, {"name", "家"}}}},
                                    {"options", {{"MKLaunchOptionsDirectionsMode", "MKLaunchOptionsDirectionsModeDriving"},
                                                 {"MKLaunchOptionsShowsTraffic", true}}}}}))
          << c.version;
      EXPECT_TRUE(URLOpener::shared().openedURLs().empty()) << c.version;
    } else {
      EXPECT_TRUE(MapsApp::shared().handoffs().empty()) << c.version;
      // In the URL saddr is the start and daddr the destination, latitude first with six decimals,
      // so 39.5 becomes 39.500000. The name is not passed.
      EXPECT_EQ(URLOpener::shared().openedURLs(),
                std::vector<std::string>{"https://maps.system.invalid/?saddr=39.500000,116.250000&daddr=39.250000,116.500000"})
          << c.version;
    }
  }
  // A start that is no point object hands nothing off.
  MapsApp::shared().reset();
  // The last case opened a URL, which would break the empty check below. The device still reports
  // 17.0, so this covers the URL route.
  URLOpener::shared().reset();
  call("p1", "Maps", "execMethod", {"map", {"openSysMap", {args[0], "家", "here"}}});
  runUntilIdle();
  EXPECT_TRUE(MapsApp::shared().handoffs().empty());
  EXPECT_TRUE(URLOpener::shared().openedURLs().empty());
}

TEST_F(ZPMapTest, MarkersLeaveTheirOwnMapInAnyOrderAndAnotherMapCannotTakeThemOff) {
  call("p1", "Maps", "createObject", {"m1", "mapview", {json::object(), 0, 0, 320, 400}});
  call("p1", "Maps", "createObject", {"m2", "mapview", {json::object(), 0, 0, 320, 400}});
  for (const char* k : {"k1", "k2", "k3", "k4"}) {
    call("p1", "Maps", "createObject", {k, "marker", {{{"longitude", 116.4}, {"latitude", 39.9}}}});
    call("p1", "Maps", "updateObject", {"m1", {"addOverlay", {k}}});
  }
  auto m1 = std::dynamic_pointer_cast<ZPMAMapView>(plugin()->nativeObjectForKey("m1"));
  auto m2 = std::dynamic_pointer_cast<ZPMAMapView>(plugin()->nativeObjectForKey("m2"));
  ASSERT_TRUE(m1 && m2);
  // Lists the markers in the map's own order, which the checks below depend on.
  const auto uuids = [](const ZPMAMapView& view) {
    std::vector<std::string> out;
    for (const auto& m : view.markers()) out.push_back(m->UUID());
    return out;
  };
  call("p1", "Maps", "updateObject", {"m2", {"removeOverlay", {"k2"}}});  // not m2's
  // Takes one from the middle, repeats that, then takes the first. From k1 to k4 this leaves k2
  // and k4 in their old order.
  call("p1", "Maps", "updateObject", {"m1", {"removeOverlay", {"k3"}}});
  call("p1", "Maps", "updateObject", {"m1", {"removeOverlay", {"k3"}}});  // already off
  call("p1", "Maps", "updateObject", {"m1", {"removeOverlay", {"k1"}}});
  runUntilIdle();
  EXPECT_EQ(uuids(*m1), (std::vector<std::string>{"k2", "k4"}));
  // The kit's map must lose its annotations along with the view's list.
  EXPECT_EQ(m1->mapView()->annotations().size(), 2u);
  auto k2 = std::dynamic_pointer_cast<ZPMapMarker>(plugin()->nativeObjectForKey("k2"));
  ASSERT_TRUE(k2);
  // The attempt through m2 must not have cleared the marker's link to m1.
  EXPECT_EQ(k2->belongMapview(), m1);
  // Taken off, it can go on again, last.
  call("p1", "Maps", "updateObject", {"m1", {"removeOverlay", {"k2"}}});
  call("p1", "Maps", "updateObject", {"m1", {"addOverlay", {"k2"}}});
  // Read without running the loop, so both updates must have taken effect when call returns. k2
  // moves from first to last.
  EXPECT_EQ(uuids(*m1), (std::vector<std::string>{"k4", "k2"}));
}
