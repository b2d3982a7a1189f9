// The native-page map search module over the search client stand-in: options and defaults
// as the client receives them, results, errors, overlapping requests, the maps app hand-off
// and the error texts.
#include "plugins/location/VNMapModule.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/device/MapsApp.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/kits/mapservice/MapServiceSearchService.h"
#include "platform/testing/PluginEngineFixture.h"
#include "plugins/location/ErrorInfoUtility.h"
#include "plugins/location/VNMapSearchAPI.h"

using json = nlohmann::json;

namespace {
// Calls the module's C++ methods directly, with no page script in between, and collects the
// answers in got. The search client, the consent record and the maps app are shared objects, so
// the fixture resets them to keep one test's requests out of the next.
class VNMapModuleTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    MapServicePrivacy::shared().reset();
    MapServiceSearchService::shared().reset();
    MapsApp::shared().reset();
    // Each temporary stream closes at the end of its statement, so the files are complete on disk
    // before startEngine is given the folder. The address in settings.json is the one the error
    // texts below are expected to contain.
    std::ofstream(bundle.file("app.json")) << R"({"id": "MapTest", "name": "Map Test"})";
    std::ofstream(bundle.file("features.json")) << "{}";
    std::ofstream(bundle.file("settings.json")) << R"({"mapServiceErrorCodeURL": "https://docs.test/errorcode/"})";
    startEngine(bundle.path());
    module = std::make_shared<VNMapModule>();
  }
  void TearDown() override {
    // The module goes before the engine it was made under is torn down.
    module.reset();
    PluginEngineFixture::TearDown();
    MapServiceSearchService::shared().reset();
    MapsApp::shared().reset();
  }
  // Calls `method` with the options; the answers land in `got`.
  void call(void (VNMapModule::*method)(const WXMethodCall&), json options) {
    WXMethodCall c;
    // The options sit at index 0, where the module reads them. The second argument is a null in
    // the callback's place, since the callback travels in its own field.
    c.arguments = json::array({options, nullptr});
    // The lambda writes through the fixture pointer, so answers that come on a later turn still
    // land in got as long as the test is running.
    c.callback = [this](const json& result, bool keepAlive) { got.push_back({result, keepAlive}); };
    (module.get()->*method)(c);
  }
  std::vector<json> log() { return MapServiceSearchService::shared().requestLog(); }

  TempDir bundle;
  std::shared_ptr<VNMapModule> module;
  // Answers in order of arrival, each with the keep-alive flag the page callback was given.
  std::vector<std::pair<json, bool>> got;
};

// The first request gives just a key and a point, so its log entry shows the defaults; the second
// sets the optional fields and shows them passed through. The requests are checked before the
// queue runs, the answers after it.
TEST_F(VNMapModuleTest, OptionsAndDefaultsReachTheSearchClient) {
  call(&VNMapModule::poiSearchNearBy, {{"key", "天安门"}, {"point", {{"longitude", 116.4}, {"latitude", 39.9}}}});
  call(&VNMapModule::poiKeywordsSearch, {{"key", "塔"}, {"index", 2}, {"offset", "5"}, {"sortrule", 1}, {"city", "上海"},
                                        {"types", "风景"}, {"cityLimit", true}, {"point", {{"longitude", 1}, {"latitude", 2}}}});
  call(&VNMapModule::inputTipsSearch, {{"key", "天安"}, {"point", {{"longitude", "116.40"}, {"latitude", 39.5}}}});
  call(&VNMapModule::reverseGeocode, {{"point", {{"longitude", 121.499763}, {"latitude", 31.239703}}}});
  const auto requests = log();
  ASSERT_EQ(requests.size(), 4u);
  // The defaults for a nearby search: radius 3000, page 1, 10 places a page, sort rule 0, and null
  // for the city and types that were not given.
  EXPECT_EQ(requests[0], json({{"kind", "poiAround"}, {"keywords", "天安门"}, {"location", {{"latitude", 39.9}, {"longitude", 116.4}}},
                               {"radius", 3000}, {"page", 1}, {"offset", 10}, {"sortrule", 0}, {"city", nullptr},
                               {"types", nullptr}}));
  // The page's index arrives as page, and the text "5" given for offset arrives as the number 5.
  EXPECT_EQ(requests[1], json({{"kind", "poiKeywords"}, {"keywords", "塔"}, {"location", {{"latitude", 2}, {"longitude", 1}}},
                               {"cityLimit", true}, {"page", 2}, {"offset", 5}, {"sortrule", 1}, {"city", "上海"},
                               {"types", "风景"}}));
  // Input tips take their location as one text, longitude first. "116.40" keeps its last zero
  // because it was given as text, while the number 39.5 is written out as a number.
  EXPECT_EQ(requests[2], json({{"kind", "inputTips"}, {"keywords", "天安"}, {"city", nullptr}, {"types", nullptr},
                               {"location", "116.40,39.5"}}));
  EXPECT_EQ(requests[3], json({{"kind", "reGeocode"}, {"location", {{"latitude", 31.239703}, {"longitude", 121.499763}}}}));
  // The consent was declared to the search class before the first request.
  EXPECT_EQ(MapServicePrivacy::shared().calls(MapServiceKitClass::Search), (std::vector<std::string>{"show 1 1", "agree 1"}));
  // The requests are already logged but nothing has been answered: the client's answers need a
  // turn of the queue.
  EXPECT_TRUE(got.empty());
  runUntilIdle();
  ASSERT_EQ(got.size(), 4u);
  // One place matches, so the total and the current count are both 1, and 1 place at 10 a page
  // makes 1 page.
  const json& around = got[0].first["data"];
  EXPECT_EQ(around["totalNumber"], 1);
  EXPECT_EQ(around["currentNumber"], 1);
  EXPECT_EQ(around["pageNumber"], 1);
  EXPECT_EQ(around["pageIndex"], 1);
  EXPECT_EQ(around["poiList"][0]["name"], "天安门");
  // Checks that the fields are present, whatever their values, because page script may read them
  // by name.
  for (const char* key : {"uid", "type", "typecode", "latitude", "longitude", "address", "tel", "distance", "postcode",
                          "province", "city", "citycode", "district", "adcode"})
    EXPECT_TRUE(around["poiList"][0].contains(key)) << key;
  // The answer repeats the page index that was asked for, here 2.
  EXPECT_EQ(got[1].first["data"]["pageIndex"], 2);
  EXPECT_EQ(got[2].first["data"]["count"], 1);
  EXPECT_EQ(got[2].first["data"]["tips"][0]["name"], "天安门");
  EXPECT_EQ(got[3].first, json({{"type", "success"},
                                {"data", {{"address", "上海市浦东新区陆家嘴街道世纪大道1号东方明珠广播电视塔"},
                                          {"latitude", 31.239703}, {"longitude", 121.499763}}}}));
  for (const auto& [result, keepAlive] : got) EXPECT_FALSE(keepAlive);
}

// Leaves out or spoils one needed thing per call: the key, the latitude, the key again, all
// options, a point that is text, the latitude, and options that are no object at all.
TEST_F(VNMapModuleTest, MissingOptionsAnswerMinusOneAtOnceWithoutARequest) {
  call(&VNMapModule::poiSearchNearBy, {{"point", {{"longitude", 1}, {"latitude", 2}}}});
  call(&VNMapModule::poiSearchNearBy, {{"key", "a"}, {"point", {{"longitude", 1}}}});
  call(&VNMapModule::poiKeywordsSearch, {{"point", {{"longitude", 1}, {"latitude", 2}}}});
  call(&VNMapModule::inputTipsSearch, json::object());
  call(&VNMapModule::reverseGeocode, {{"point", "here"}});
  call(&VNMapModule::openSystemMapNavigation, {{"longitude", 1}});
  call(&VNMapModule::openSystemMapNavigation, "nowhere");
  // The count is checked without running the queue, so these refusals must be given inside the
  // calls themselves.
  ASSERT_EQ(got.size(), 7u);
  for (const auto& [result, keepAlive] : got) EXPECT_EQ(result, json({{"type", "fail"}, {"code", -1}, {"message", "invalid argument"}}));
  EXPECT_TRUE(log().empty());
  // The provider's name needs no arguments, so an empty call is enough.
  EXPECT_EQ(module->getProvider({}), json("amap"));
}

// A service failure and an empty answer share the code -100 and differ in their message, unlike
// the -1 for options refused before a request is made.
TEST_F(VNMapModuleTest, ServiceErrorsAndEmptyAnswersAnswerMinusOneHundred) {
  // The client's outcomes are arranged one at a time, just before the request meant to receive
  // each, and the queue runs after the last request.
  MapServiceSearchService::shared().failNext(1802);
  call(&VNMapModule::poiKeywordsSearch, {{"key", "塔"}});
  MapServiceSearchService::shared().findNothingNext();
  call(&VNMapModule::reverseGeocode, {{"point", {{"longitude", 1}, {"latitude", 2}}}});
  call(&VNMapModule::reverseGeocode, {{"point", {{"longitude", 0}, {"latitude", 0}}}});  // nothing near
  runUntilIdle();
  ASSERT_EQ(got.size(), 3u);
  // The message is put together from a tag with the service's own code 1802, the table's text for
  // that code, and the address from the settings file written in SetUp.
  EXPECT_EQ(got[0].first,
            json({{"type", "fail"}, {"code", -100},
                  {"message", "[mapSearch:AmapSDK:1802]Error message:connection timed out. Visit "
                              "[https://docs.test/errorcode/] for more information."}}));
  EXPECT_EQ(got[1].first, json({{"type", "fail"}, {"code", -100}, {"message", "no result"}}));
  EXPECT_EQ(got[2].first, got[1].first);
}

// Two searches with different page sizes are under way together. Their answers can be told apart
// by page count and index, so a mixed-up or repeated answer would show in one of the two lists.
TEST_F(VNMapModuleTest, OverlappingRequestsEachGetTheirOwnOneAnswer) {
  std::vector<MapServicePOI> pois(25);
  for (size_t i = 0; i < pois.size(); ++i) pois[i].name = "站" + std::to_string(i);
  MapServiceSearchService::shared().setPOIs(pois);
  std::vector<std::string> first, second;
  // Each callback keeps a reference to its list, so both lists must live until runUntilIdle has
  // delivered the answers.
  auto callWith = [&](std::vector<std::string>& into, json options) {
    WXMethodCall c;
    c.arguments = json::array({options, nullptr});
    c.callback = [&into](const json& r, bool) { into.push_back(r["data"]["pageNumber"].dump() + "/" + r["data"]["pageIndex"].dump()); };
    module->poiKeywordsSearch(c);
  };
  callWith(first, {{"key", "站"}, {"offset", 10}});
  callWith(second, {{"key", "站"}, {"offset", 5}, {"index", 3}});
  runUntilIdle();
  // 25 places at 10 a page make 3 pages, and the index defaults to 1. At 5 a page they make 5
  // pages, with the index 3 that was asked for.
  EXPECT_EQ(first, std::vector<std::string>{"3/1"});
  EXPECT_EQ(second, std::vector<std::string>{"5/3"});
}

// A part-filled page counts as a page: 25 at 10 is 3, while 20 at 10 is exactly 2. A page size of
// 0 must not be divided by; it gives 1 page when there are results and 0 when there are none.
TEST_F(VNMapModuleTest, PageNumbersRoundUp) {
  struct Case {
    int64_t total, size, pages;
  };
  for (const auto& c : std::vector<Case>{{25, 10, 3}, {20, 10, 2}, {0, 10, 0}, {1, 10, 1}, {4, 0, 1}, {0, 0, 0}})
    EXPECT_EQ(VNMapSearchAPI::pageCount(c.total, c.size), c.pages) << c.total << "/" << c.size;
}

// The coordinates are given as text and must arrive as numbers, with the name unchanged.
TEST_F(VNMapModuleTest, NavigationHandsBothItemsToTheMapsAppOnALaterTurn) {
  call(&VNMapModule::openSystemMapNavigation, {{"longitude", "116.5"}, {"latitude", "39.25"}, {"name", "家"}});
  // The hand-off is queued on the main queue, so nothing has reached the maps app when the call
  // returns.
  EXPECT_TRUE(MapsApp::shared().handoffs().empty());
  runUntilIdle();
  // One call makes two hand-offs in order: first the current location and the destination with
  // driving directions and traffic off, then the destination alone with no options.
  EXPECT_EQ(MapsApp::shared().handoffs(),
            (std::vector<json>{
                {{"items", {{{"currentLocation", true}}, {{"latitude", 39.25}, {"longitude", 116.5}, {"name", "家"}}}},
                 {"options", {{"MKLaunchOptionsDirectionsMode", "MKLaunchOptionsDirectionsModeDriving"},
                              {"MKLaunchOptionsShowsTraffic", false}}}},
                {{"items", {{{"latitude", 39.25}, {"longitude", 116.5}, {"name", "家"}}}}, {"options", json::object()}}}));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], std::make_pair(json({{"type", "success"}}), false));
}

// Checks the table by its size, by sample texts and by the number of codes in each range, so a
// lost or misplaced entry shows even when its text is not among the samples.
TEST_F(VNMapModuleTest, TheErrorTableHoldsFortyTwoCodes) {
  const auto& table = ErrorInfoUtility::errorInfoMapping();
  EXPECT_EQ(table.size(), 42u);
  struct Case {
    int64_t code;
    const char* text;
  };
  for (const auto& c : std::vector<Case>{
           {1000, "No Error"}, {1013, "The developer key has been deleted and cannot be used normally"},
           {1100, "Request service response error"}, {1203, "Other server unknown error"},
           {1807, "Connection cancelled"}, {2003, "The table ID corresponding to the key does not exist"},
           {2101, "Key does not activate nearby-function"},
           {3003, "The distance between the starting point and the ending point is too long"},
           {4001, "Short string request failed"}})
    EXPECT_EQ(table.at(c.code), c.text);
  // A code counts for a group when it lies within 100 of the group's start, so 1013 falls in the
  // first group and 1100 in the second. The expected counts add up to 42, the table's size, so no
  // code lies outside the eight groups.
  size_t perGroup[8] = {};
  for (const auto& [code, text] : table) {
    const int64_t groups[] = {1000, 1100, 1200, 1800, 2000, 2100, 3000, 4000};
    for (size_t g = 0; g < 8; ++g)
      if (code >= groups[g] && code < groups[g] + 100) ++perGroup[g];
  }
  EXPECT_EQ(std::vector<size_t>(perGroup, perGroup + 8), (std::vector<size_t>{14, 4, 4, 8, 4, 2, 4, 2}));
  // A code that is not in the table still gives a full sentence, with (null) where the text would
  // be.
  EXPECT_EQ(ErrorInfoUtility::errorDescriptionWithCode(5),
            "Error message:(null). Visit [https://docs.test/errorcode/] for more information.");
}
}  // namespace
