// The maps feature through the app binary on the sample bundle: page calls and page script
// with the sample's vexo.maps objects, the map service kit stand-in answering.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"
#include "plugins/location/HostCallbackLine.h"

using json = nlohmann::json;

namespace {
// One call of the feature as an input line of the host. A sync call is answered by a line with the
// key "sync", any other by a "callback" line if the action answers at all, so a test picks its
// answers with only or callbackTo.
json maps(const std::string& page, const std::string& action, json args, bool sync = false) {
  json line = {{"page", page}, {"feature", "Maps"}, {"action", action}, {"args", std::move(args)}};
  if (sync) line["sync"] = true;
  return line;
}
json loadMaps(const std::string& page) { return {{"page", page}, {"load", "_www/js/maps.js"}}; }
// Takes JSON values, not doubles, so that a test can write a coordinate as text, as in
// point("116.4", "39.9").
json point(json lng, json lat) { return {{"longitude", std::move(lng)}, {"latitude", std::move(lat)}}; }

// Keeps the order of the lines, which the tests compare by index. A key with a null value counts
// too, as for a sync call that answers nothing.
std::vector<json> only(const std::vector<json>& lines, const std::string& key) {
  std::vector<json> out;
  for (const auto& l : lines)
    if (l.contains(key)) out.push_back(l);
  return out;
}
// The answer is JSON text inside the JSON line, so it is parsed a second time. A null answer is no
// string and would throw here; compare the line itself then.
json syncAnswer(const json& line) { return json::parse(line["sync"].get<std::string>()); }
json update(const std::string& uuid, json args) { return maps("p1", "updateObject", {uuid, std::move(args)}); }
// A console.log with several values gives one text with spaces between: 'marker' and r.type become
// "marker markerclick".
std::vector<std::string> consoleTexts(const std::vector<json>& lines) {
  std::vector<std::string> out;
  for (const auto& l : only(lines, "console")) out.push_back(l["console"]);
  return out;
}
}  // namespace

// m1 is used twice, first for a map view named "Main", then for a circle. The five sync answers
// are, in order: the bounds of m1, the lookups of "MAIN" and "none", the bounds of c1, and the
// lookup of "Main" after p1 has closed.
TEST(ZPMapHost, MapViewsAreRegisteredOnceFoundByNameFromAnyPageAndGoWithTheirPage) {
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), {
      maps("p1", "createObject", {"m1", "mapview", {json::object()}, "Main"}),
      maps("p1", "createObject", {"m1", "circle", {point(116.4, 39.9), 10}}),
      maps("p1", "updateObjectSYNC", {"m1", {"getBounds", json::array()}}, true),
      maps("p2", "getMapById", {"MAIN"}, true),
      maps("p2", "getMapById", {"none"}, true),
      maps("p1", "createObject", {"c1", "heatmap", json::array()}),
      maps("p1", "updateObjectSYNC", {"c1", {"getBounds", json::array()}}, true),
      {{"close", "p1"}},
      maps("p2", "getMapById", {"Main"}, true),
  });
  auto syncs = only(lines, "sync");
  ASSERT_EQ(syncs.size(), 5u) << json(lines).dump();
  // Still the map view: the circle did not replace it.
  EXPECT_TRUE(syncAnswer(syncs[0]).contains("northease")) << syncs[0];
  // Found from p2 under "MAIN" although made as "Main": case does not count. The options are those
  // of a view made from an empty dictionary.
  EXPECT_EQ(syncAnswer(syncs[1]), (json{{"uuid", "m1"}, {"options", {{"position", "static"}, {"zoom", 3}}}}));
  EXPECT_EQ(syncAnswer(syncs[2]), (json{{"uuid", ""}, {"options", {{"zoom", 0}}}}));
  EXPECT_EQ(syncs[3]["sync"], nullptr);  // nothing made for "heatmap"
  // Closing p1 took the view along, so p2 gets the same blank answer as for an unknown name.
  EXPECT_EQ(syncAnswer(syncs[4]), (json{{"uuid", ""}, {"options", {{"zoom", 0}}}}));
  EXPECT_TRUE(only(lines, "error").empty()) << json(lines).dump();
}

// Seven calls, three of which are refused for their arguments: g0 has an empty address, r1 asks
// for wgs84, r3 gives no point. The other four go to the kit.
TEST(ZPMapHost, GeocodingAnswersOneRequestAfterAnotherInTheFormsOfTheFeature) {
  TempDir sandbox;
  const json tiananmen = point(116.3975, 39.9087);
  auto lines = runHostJSON(sandbox.path(), {
      maps("p1", "geocode", {"", json::object(), "g0"}),
      maps("p1", "geocode", {"天安门", json::object(), "g1"}),
      maps("p2", "geocode", {"广州塔", {{"city", "广州"}}, "g2"}),
      maps("p1", "geocode", {"nowhere", nullptr, "g3"}),
      maps("p1", "reverseGeocode", {tiananmen, {{"coordType", "wgs84"}}, "r1"}),
      maps("p1", "reverseGeocode", {tiananmen, {{"coordType", "GCJ02"}}, "r2"}),
      maps("p1", "reverseGeocode", {"here", nullptr, "r3"}),
  });
  auto answers = only(lines, "callback");
  ASSERT_EQ(answers.size(), 7u) << json(lines).dump();
  // -1 answers arguments that make no question, -3 a coordinate type that is not offered; r2's
  // "GCJ02" passes in capitals.
  EXPECT_EQ(callbackTo(lines, "g0")["message"]["code"], -1);
  EXPECT_EQ(callbackTo(lines, "r1")["message"]["code"], -3);
  EXPECT_EQ(callbackTo(lines, "r3")["message"]["code"], -1);
  // The kit's answers come in asking order.
  std::vector<std::string> order;
  for (const auto& a : answers)
    if (a["callback"] != "g0" && a["callback"] != "r1" && a["callback"] != "r3") order.push_back(a["callback"]);
  EXPECT_EQ(order, (std::vector<std::string>{"g1", "g2", "g3", "r2"}));

  const json g1 = callbackTo(lines, "g1");
  EXPECT_EQ(g1["status"], 1);
  EXPECT_EQ(g1["page"], "p1");
  EXPECT_EQ(g1["message"]["addr"], "北京市东城区东华门街道东长安街1号天安门");
  EXPECT_EQ(g1["message"]["type"], "gcj02");
  EXPECT_NEAR(g1["message"]["lat"].get<double>(), 39.908722, 1e-9);
  EXPECT_NEAR(g1["message"]["long"].get<double>(), 116.397499, 1e-9);
  // Answered in the page that asked, though another page called the feature since.
  EXPECT_EQ(callbackTo(lines, "g2")["page"], "p2");
  EXPECT_EQ(callbackTo(lines, "g2")["message"]["addr"], "广东省广州市海珠区赤岗街道阅江西路222号广州塔");
  // A failed search answers its own callback and the queue goes on, or r2 would have no answer.
  EXPECT_EQ(callbackTo(lines, "g3")["message"]["code"], -99);
  const json r2 = callbackTo(lines, "r2");
  EXPECT_EQ(r2["status"], 1);
  EXPECT_EQ(r2["message"]["addr"], "北京市东城区东华门街道东长安街1号天安门");
}

TEST(ZPMapHost, DistancesAreMetresOnTheSphereAndAreaAndConversionAreNotOffered) {
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), {
      maps("p1", "calculateDistance", {point(116.4, 39.9), point("116.4", "39.9"), "d1"}),
      maps("p1", "calculateDistance", {"here", point(116.4, 39.9), "d2"}),
      maps("p1", "calculateDistance", {point(0, 0), point(0, 1), "d3"}),
      maps("p1", "calculateArea", {json::array(), "a1"}),
      maps("p1", "convertCoordinates", {point(0, 0), json::object(), "c1"}),
  });
  // The second point is the same one written as text; a text read as 0 would give a large
  // distance.
  EXPECT_EQ(callbackTo(lines, "d1")["message"], 0);
  EXPECT_EQ(callbackTo(lines, "d2")["message"]["code"], -1);
  const double degree = callbackTo(lines, "d3")["message"].get<double>();
  // One degree of latitude is radius x pi / 180: 111195 m for 6371 km, 111319 m for 6378.137 km.
  // The limits leave room for either radius.
  EXPECT_GT(degree, 110000);
  EXPECT_LT(degree, 112300);
  EXPECT_EQ(callbackTo(lines, "a1")["message"]["code"], -3);
  EXPECT_EQ(callbackTo(lines, "c1")["message"]["code"], -3);
}

// The quote in m'1 would end the script's string early if it went in as it is, and the page would
// raise an exception instead of calling the callback.
TEST(ZPMapHost, EventScriptsEscapeTheMapViewsUUIDAndReachTheCallbackInThePage) {
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), {
      loadMaps("p1"),
      evalLine("p1", "vexo.maps.__bridge__.on(\"m'1\", function (args, id) {"
                     "  console.log(id + ' ' + args.callbackType + ' ' + args.zoom); });"),
      maps("p1", "createObject", {"m'1", "mapview", {{{"zoom", 10}}, 0, 0, 320, 400}}),
      maps("p1", "updateObject", {"m'1", {"setZoom", {25}}}),
  });
  std::string changeScript;
  // The last matching script is kept, so the test looks at the change after setZoom.
  for (const auto& l : only(lines, "script"))
    if (l["script"].get<std::string>().find("'change'") != std::string::npos) changeScript = l["script"];
  // rfind from position 0 tests for a beginning. The quote must arrive with a backslash before it,
  // and the asked zoom of 25 comes out as 19.
  EXPECT_EQ(changeScript.rfind("vexo.maps.__bridge__.execCallback('m\\'1', {callbackType:'change',zoom:19,", 0), 0u)
      << json(lines).dump();
  auto consoles = only(lines, "console");
  ASSERT_EQ(consoles.size(), 1u) << json(lines).dump();
  EXPECT_EQ(consoles[0]["console"], "m'1 change 19");
  EXPECT_TRUE(only(lines, "exception").empty()) << json(lines).dump();
}

TEST(ZPMapHost, UserLocationAnswersTheCallingPageAndLaterRequestsGetTheLatestPosition) {
  TempDir sandbox;
  const json fix1 = {{"latitude", 39.9}, {"longitude", 116.4}, {"horizontalAccuracy", 10}};
  const json fix2 = {{"latitude", 31.2}, {"longitude", 121.5}, {"horizontalAccuracy", 10}};
  auto lines = runHostJSON(sandbox.path(), {
      {{"location", {{"permission", "authorizedWhenInUse"}, {"fix", fix1}}}},
      loadMaps("p1"),
      evalLine("p1", "['u1', 'u2'].forEach(function (id) { vexo.maps.__bridge__.on(id, function (a) {"
                     "  console.log(id + ' ' + a.state + ' ' + a.point.latitude.toFixed(1)); }); });"),
      maps("p1", "createObject", {"m1", "mapview", {json::object()}}),
      // The page names another page: the answer still comes into the calling one.
      maps("p1", "updateObject", {"m1", {"getUserLocation", {"u1", "p9"}}}),
      {{"location", {{"fix", fix2}}}},
      maps("p1", "updateObject", {"m1", {"getUserLocation", {"u2", "p1"}}}),
  });
  auto consoles = only(lines, "console");
  // Two lines, no more: the new position must not answer u1 again.
  ASSERT_EQ(consoles.size(), 2u) << json(lines).dump();
  EXPECT_EQ(consoles[0]["console"], "u1 0 39.9");
  EXPECT_EQ(consoles[1]["console"], "u2 0 31.2");
  // The p9 in the first request must not decide where the script goes.
  for (const auto& l : only(lines, "script")) EXPECT_EQ(l["page"], "p1") << l;
}

// While a route search waits for its geocoding, a second one is refused at once, and POI
// searches get their own answers and failures while the route search goes on; a place that
// geocodes to nothing answers the route error, and the search object plans the next.
TEST(ZPMapHost, RouteSearchesAnswerEveryTimeAndPOIAnswersDuringThemReachTheirOwnScripts) {
  TempDir sandbox;
  const json park = point(104.08, 30.64);
  auto lines = runHostJSON(sandbox.path(), {
      loadMaps("p1"),
      evalLine("p1", "vexo.maps.__bridge__.on('s1', function (r) {"
                     "  console.log(r.__type__ + ' ' + r.__state__ + ' ' + (r.__type__ ? r.routeNumber : r.totalNumber)); });"),
      maps("p1", "createObject", {"s1", "search", json::array()}),
      {{"mapSearch", {{"delay", 3}}}},
      update("s1", {"drivingSearch", {park, "成都", "春熙坊", "成都"}}),
      update("s1", {"drivingSearch", {park, "成都", "春熙坊", "成都"}}),
      update("s1", {"poiSearchInCity", {"成都", "医院"}}),
      {{"mapSearch", {{"fail", 1802}}}},
      update("s1", {"poiSearchInCity", {"成都", "公园"}}),
      {{"advance", 3}},
      update("s1", {"drivingSearch", {"无名之地", "成都", "春熙坊", "成都"}}),
      update("s1", {"walkingSearch", {park, "", point(104.09, 30.65), ""}}),
      {{"mapSearch", {{"fail", "x"}}}},
  });
  // Each text is type, state and count, with type 1 for routes and 0 for places. In order: the
  // second driving search refused, the hospital search, the failed park search, the first driving
  // search once its delay is over, the unknown place, the walking search.
  EXPECT_EQ(consoleTexts(lines), (std::vector<std::string>{"1 -1 0", "0 0 1", "0 -1 0", "1 0 1", "1 -1 0", "1 0 1"}))
      << json(lines).dump();
  EXPECT_EQ(only(lines, "error").size(), 1u) << json(lines).dump();
}

// A marker on a map in a shown window's page, as the user sees and taps it.
TEST(ZPMapHost, AMarkerOnAShownMapIsDrawnAndATapReachesItsPage) {
  // The map fills 320 x 400 from the corner, so its centre is at (160, 200); the pin rises from
  // there, and the tap at (160, 182) lands on it, 18 points up.
  TempDir sandbox;
  const std::string shot = sandbox.file("screen.png");
  auto lines = runHostJSON(sandbox.path(), {
      showEmptyWindowLine("p1", "w1"),
      {{"advance", 0.1}},
      loadMaps("w1"),
      evalLine("w1", "vexo.maps.__bridge__.on('k1', function (r) { console.log('marker', r.type); });"),
      maps("w1", "createObject", {"m1", "mapview", {{{"center", point(116.4, 39.9)}, {"zoom", 12}}, 0, 0, 320, 400}}),
      maps("w1", "createObject", {"k1", "marker", {point(116.4, 39.9)}}),
      maps("w1", "updateObject", {"m1", {"addOverlay", {"k1"}}}),
      {{"advance", 0.5}},
      {{"snapshot", shot}},
      {{"tap", {{"point", {160, 182}}}}},
  });
  EXPECT_EQ(consoleTexts(lines), (std::vector<std::string>{"marker markerclick"})) << json(lines).dump();
  auto decoded = CGImage::decode(readFileBytes(shot).value_or(std::vector<uint8_t>{}), false);
  ASSERT_TRUE(decoded);
  const auto& screen = *decoded->frames.front();
  // The red pin stands on the map's centre, the map's ground around it.
  const auto pin = screen.pixelAt(160, 186), ground = screen.pixelAt(100, 100);
  // Red high and green low mean the pin, green high the map's ground, so a screen of one colour
  // fails.
  EXPECT_GT(pin[0], 200);
  EXPECT_LT(pin[1], 80);
  EXPECT_GT(ground[1], 200);
}

namespace {
// A shown map with the marker "k1" at its centre, whose page logs every marker event.
std::vector<json> markerOnShownMap(std::vector<json> more) {
  std::vector<json> lines = {
      showEmptyWindowLine("p1", "w1"),
      {{"advance", 0.1}},
      loadMaps("w1"),
      evalLine("w1", "vexo.maps.__bridge__.on('k1', function (r) { console.log('marker', r.type); });"),
      maps("w1", "createObject", {"m1", "mapview", {{{"center", point(116.4, 39.9)}, {"zoom", 12}}, 0, 0, 320, 400}}),
      maps("w1", "createObject", {"k1", "marker", {point(116.4, 39.9)}}),
      maps("w1", "updateObject", {"m1", {"addOverlay", {"k1"}}}),
      {{"advance", 0.5}},
  };
  for (auto& l : more) lines.push_back(std::move(l));
  return lines;
}
json marker(json command) { return maps("w1", "updateObject", {"k1", std::move(command)}); }
json tapAt(double x, double y) { return {{"tap", {{"point", {x, y}}}}}; }
}  // namespace

// Another map's removeOverlay leaves the marker on its own map, which can still take it off.
TEST(ZPMapHost, OnlyTheMapAMarkerIsOnTakesItOff) {
  TempDir sandbox;
  // m2 has no size, so it cannot lie over m1 and catch the taps.
  auto lines = runHostJSON(sandbox.path(), markerOnShownMap({
      maps("w1", "createObject", {"m2", "mapview", {json::object(), 0, 0, 0, 0}}),
      maps("w1", "updateObject", {"m2", {"removeOverlay", {"k1"}}}), {{"advance", 0.1}},
      tapAt(160, 182), {{"advance", 0.1}},
      maps("w1", "updateObject", {"m1", {"removeOverlay", {"k1"}}}), {{"advance", 0.1}},
      tapAt(160, 182), {{"advance", 0.1}},
  }));
  // Two taps, one log: the first still meets the marker after m2's call, the second no longer does
  // after m1's.
  EXPECT_EQ(consoleTexts(lines), (std::vector<std::string>{"marker markerclick"})) << json(lines).dump();
}

// "hide" and "show" take a text whose truth says shown; anything else is ignored.
TEST(ZPMapHost, AMarkerHidesAndShowsByTheTruthOfItsText) {
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), markerOnShownMap({
      marker({"hide", {"false"}}), {{"advance", 0.1}}, tapAt(160, 182), {{"advance", 0.1}},
      marker({"show", {true}}), {{"advance", 0.1}}, tapAt(160, 182), {{"advance", 0.1}},
      marker({"hide", {"true"}}), {{"advance", 0.1}}, tapAt(160, 182), {{"advance", 0.1}},
  }));
  // Three taps, one log, from the last. "false" hides the marker; the boolean true is no text and
  // leaves it hidden; "true" under "hide" shows it. Were the boolean taken, two logs would come.
  EXPECT_EQ(consoleTexts(lines), (std::vector<std::string>{"marker markerclick"})) << json(lines).dump();
}

// The open bubble stands over the marker; a tap on it reaches the page as a bubble click.
TEST(ZPMapHost, AMarkersOpenBubbleIsDrawnAndATapOnItReachesThePage) {
  TempDir sandbox;
  const std::string shot = sandbox.file("screen.png");
  const json bubble = marker({"setBubble", {"Gate 3", nullptr, nullptr, nullptr, true}});
  // The first run only finds where the bubble is, as its size follows from the text; the second
  // run, below, taps there.
  runHostJSON(sandbox.path(), markerOnShownMap({bubble, {{"advance", 0.5}}, {{"snapshot", shot}}}));
  auto decoded = CGImage::decode(readFileBytes(shot).value_or(std::vector<uint8_t>{}), false);
  ASSERT_TRUE(decoded);
  const auto& screen = *decoded->frames.front();
  // The bubble's grey body, straight above the pin.
  int top = -1, bottom = -1;
  for (int y = 100; y < 182; ++y) {
    const auto p = screen.pixelAt(150, y);
    // Grey 0.3 at 0.8 over any ground gives at most 0.3 x 255 x 0.8 + 0.2 x 255 = 112 per channel,
    // under the 140 here, and the ground's own tint is cut to a fifth, so the channels stay close.
    const bool grey = std::abs(p[0] - p[1]) < 8 && std::abs(p[1] - p[2]) < 8 && p[0] < 140;
    // Only the first and last grey rows count, so pixels of the text between them do no harm.
    if (grey && top < 0) top = y;
    if (grey) bottom = y;
  }
  ASSERT_GE(top, 0) << "no bubble drawn";
  EXPECT_LT(bottom, 186);
  auto lines = runHostJSON(sandbox.path(), markerOnShownMap({bubble, {{"advance", 0.5}},
                                                             tapAt(150, (top + bottom) / 2.0), {{"advance", 0.1}}}));
  // A tap on the bubble must not count as a tap on the marker as well.
  EXPECT_EQ(consoleTexts(lines), (std::vector<std::string>{"marker bubbleclick"})) << json(lines).dump();
}
