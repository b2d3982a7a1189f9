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
#include "plugins/location/ZPLocation.h"

using json = nlohmann::json;

namespace {
class ZPGISSearchTest : public PluginEngineFixture {
 protected:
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
  void TearDown() override {
    frame.reset();
    PluginEngineFixture::TearDown();
    MapServicePrivacy::shared().reset();
    MapServiceSearchService::shared().reset();
  }
  json eval(const std::string& script) { return frame->webEngine().evaluate(script).value.value_or(json()); }
  void method(const std::string& name, json args) { call("p1", "Maps", "updateObject", {"s1", {name, args}}); }
  std::vector<json> requests() { return MapServiceSearchService::shared().requestLog(); }

  std::shared_ptr<QLRCoreAppFrame> frame;
};

const json kTiananmen = {{"longitude", 116.3975}, {"latitude", 39.9087}};
}  // namespace

TEST_F(ZPGISSearchTest, TheThreePOISearchesSendTheirRequestsWithThePageAndCapacity) {
  EXPECT_EQ(MapServicePrivacy::shared().calls(MapServiceKitClass::Search),
            (std::vector<std::string>{"show 1 1", "agree 1"}));
  method("setPageCapacity", {20});
  method("poiSearchNearBy", {"天安门", kTiananmen, 500, 1});
  method("poiSearchInbounds", {"塔", {{"longitude", 121}, {"latitude", 31}}, {{"longitude", 122}, {"latitude", 32}}});
  method("poiSearchInCity", {"上海", "塔", 0});
  // Missing or wrongly typed slots send nothing.
  method("poiSearchNearBy", {"天安门", kTiananmen});
  method("poiSearchInbounds", {"塔", kTiananmen});
  method("poiSearchInCity", {"上海"});
  const auto sent = requests();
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
  const json got = eval("JSON.stringify(got.map(function (r) {"
                        "  return [r.__state__, r.totalNumber, r.currentNumber, r.pageNumber, r.pageIndex,"
                        "          r.poiList.map(function (p) { return p.name; })]; }))");
  EXPECT_EQ(json::parse(got.get<std::string>()),
            json::parse(R"([[0,1,0,1,2,[]],[0,1,1,1,1,["东方明珠广播电视塔"]],[0,2,2,1,1,["东方明珠广播电视塔","广州塔"]]])"));
}

TEST_F(ZPGISSearchTest, APOIAnswerCarriesQuotedTextsAndTheServicesFailureTheErrorScript) {
  MapServicePOI poi;
  poi.name = "O'Brien's \\ \"塔\"\n";
  poi.address = "1 Main St";
  poi.tel = "010-1234";
  poi.location = {39.9, 116.4};
  MapServiceSearchService::shared().setPOIs(std::vector<MapServicePOI>(25, poi));
  method("setPageCapacity", {10});
  method("poiSearchInCity", {"", "O'Brien"});
  MapServiceSearchService::shared().failNext(1802);
  method("poiSearchInCity", {"", "塔"});
  runUntilIdle();
  EXPECT_EQ(eval("got.length"), 2);
  EXPECT_EQ(eval("got[0].poiList[0].name"), poi.name);
  EXPECT_EQ(eval("got[0].poiList[0].phone"), "010-1234");
  EXPECT_EQ(eval("got[0].poiList[0].point.latitude"), 39.9);
  EXPECT_EQ(eval("[got[0].totalNumber, got[0].currentNumber, got[0].pageNumber]"), json({25, 10, 3}));
  EXPECT_EQ(eval("[got[1].__state__, got[1].__type__, got[1].poiList]"), json({-1, 0, nullptr}));
}

TEST_F(ZPGISSearchTest, PoliciesTakeOnlyTheirTablesNames) {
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
  for (const auto& c : std::vector<Case>{{25, 10, 3}, {20, 10, 3}, {0, 10, 1}, {4, 0, 1}}) {
    MapServiceSearchService::shared().setPOIs(std::vector<MapServicePOI>(static_cast<size_t>(c.total), poi));
    eval("got = [];");
    method("setPageCapacity", {c.capacity});
    method("poiSearchInCity", {"", "站"});
    runUntilIdle();
    EXPECT_EQ(eval("got[0].pageNumber"), c.pages) << c.total << "/" << c.capacity;
  }
}
