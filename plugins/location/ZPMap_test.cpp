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
#include "platform/kits/mapservice/MapServiceSearch.h"
#include "platform/kits/mapservice/MapServiceSharedServices.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/PluginEngineFixture.h"
#include "plugins/location/ZPLocation.h"
#include "plugins/location/ZPMAMapView.h"

using json = nlohmann::json;

namespace {
class ZPMapTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    MapServicePrivacy::shared().reset();
    MapServiceSearch::TEST_clearLog();
    registerZPLocation(ClassTable::shared());
    startEngine(sampleBundlePath());
    frame = app()->openFrame("p1");
    ASSERT_TRUE(frame->runScriptFile("_www/js/maps.js"));
  }
  void TearDown() override {
    frame.reset();
    PluginEngineFixture::TearDown();
    MapServicePrivacy::shared().reset();
  }
  json eval(const std::string& script) { return frame->webEngine().evaluate(script).value.value_or(json()); }
  std::shared_ptr<ZPMap> plugin() { return std::dynamic_pointer_cast<ZPMap>(app()->pluginFor(frame, "Maps")); }

  std::shared_ptr<QLRCoreAppFrame> frame;
};
}  // namespace

TEST_F(ZPMapTest, ATapOnAMapViewWithAQuoteInItsUUIDCallsThePagesCallbackWithThatUUID) {
  eval("var tapped = null; vexo.maps.__bridge__.on(\"m'1\", function (args, id) {"
       "  tapped = [id, args.callbackType, args.payload.longitude]; });");
  call("p1", "Maps", "createObject", {"m'1", "mapview", {json::object(), 0, 0, 320, 400}});
  auto view = std::dynamic_pointer_cast<ZPMAMapView>(plugin()->nativeObjectForKey("m'1"));
  ASSERT_TRUE(view);
  view->didSingleTappedAtCoordinate(*view->mapView(), {39.9, 116.25});
  runUntilIdle();
  EXPECT_EQ(eval("tapped"), (json{"m'1", "click", 116.25}));
}

TEST_F(ZPMapTest, GeocodesReachTheKitOneAfterAnotherWithOneSearchClient) {
  call("p1", "Maps", "geocode", {"", json::object(), "g0"});
  EXPECT_TRUE(MapServiceSearch::TEST_log().empty());
  call("p1", "Maps", "geocode", {"a", json::object(), "g1"});
  call("p1", "Maps", "geocode", {"b", json::object(), "g2"});
  call("p1", "Maps", "geocode", {"c", {{"city", "x"}}, "g3"});
  // Only the first is with the kit until it answers.
  EXPECT_EQ(MapServiceSearch::TEST_log(), (std::vector<std::string>{"made", "geocode a"}));
  EXPECT_EQ(MapServicePrivacy::shared().calls(MapServiceKitClass::Search),
            (std::vector<std::string>{"show 1 1", "agree 1"}));
  runUntilIdle();
  EXPECT_EQ(MapServiceSearch::TEST_log(),
            (std::vector<std::string>{"made", "geocode a", "geocode b", "geocode c in x", "dropped"}));
  for (const char* id : {"g0", "g1", "g2", "g3"}) {
    auto answers = answersTo(id);
    ASSERT_EQ(answers.size(), 1u) << id;
    EXPECT_EQ(answers[0].status(), 2) << id;
    EXPECT_EQ(answers[0].message()["code"], std::string(id) == "g0" ? -1 : -99) << id;
  }
}

TEST_F(ZPMapTest, AKitFailureIsAnsweredWithItsCodeTheServiceAndItsDocumentation) {
  call("p1", "Maps", "geocode", {"天安门", json::object(), "g1"});
  runUntilIdle();
  // The key is set once per process: without it the kit refuses.
  MapServiceSharedServices::sharedServices().setApiKey("");
  call("p1", "Maps", "geocode", {"天安门", json::object(), "g2"});
  runUntilIdle();
  EXPECT_EQ(answersTo("g1").at(0).status(), 1);
  auto failed = answersTo("g2").at(0);
  EXPECT_EQ(failed.message()["code"], MapServiceSearchErrorInvalidUserKey);
  const std::string text = failed.message()["message"];
  EXPECT_NE(text.find(": invalid user key (1002), see https://"), std::string::npos) << text;
  EXPECT_NE(text.find("api/ios-sdk/guide/map-tool/errorcode/"), std::string::npos) << text;
}
