// The geolocation feature through the app binary on the sample bundle: page script asking for
// positions, the host's location lines acting as the phone and the world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"
#include "plugins/location/HostCallbackLine.h"

using json = nlohmann::json;

namespace {
// Wraps settings into one input line for the host. Such a line affects the lines after it, so its
// place in the call list matters.
json location(json settings) { return {{"location", std::move(settings)}}; }
// Argument order is part of the contract with the plugin: callback id first, coordinate type
// fourth, provider fifth, address flag last. The id is what callbackTo later uses to find the
// answer. Null for the type or provider stands for a page that names none.
json position(const std::string& id, json coordsType, json provider, bool geocode = false) {
  return {{"page", "p1"},
          {"feature", "Geolocation"},
          {"action", "getCurrentPosition"},
          {"args", {id, false, nullptr, std::move(coordsType), std::move(provider), geocode}}};
}
// With "sync" set, the answer comes back as an output line with a "sync" field instead of through
// a callback id.
json checkLocationPermission() {
  return {{"page", "p1"}, {"feature", "Navigator"}, {"action", "checkPermission"}, {"args", {"location"}}, {"sync", true}};
}
// Logged text must itself be JSON, because parse throws on anything else. Page scripts in these
// tests therefore log JSON.stringify output or a literal such as '["cleared"]'.
std::vector<json> consoleOf(const std::vector<json>& lines) {
  std::vector<json> out;
  for (const auto& l : lines)
    if (l.contains("console")) out.push_back(json::parse(l["console"].get<std::string>()));
  return out;
}
// Exceptions are switched off in parse, so a missing or broken file gives a discarded value rather
// than a throw from here.
json defaultsOf(const TempDir& sandbox) {
  std::ifstream in(sandbox.file("Library/Preferences/standard.json"));
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str(), nullptr, false);
}
// The two accuracies differ on purpose: 10 has to come out as "accuracy" and 15 as
// "altitudeAccuracy", so swapping them would show.
const json kFix = {{"latitude", 39.9}, {"longitude", 116.4}, {"altitude", 50}, {"horizontalAccuracy", 10},
                   {"verticalAccuracy", 15}, {"speed", -1}, {"course", -1}};
}  // namespace

TEST(ZPGeolocationHost, AOneShotAnswersThePositionKeysInOrderAndKeepsTheLastPosition) {
  TempDir sandbox;
  // Permission and fix are set before the script runs, so the request finds both ready.
  auto lines = runHostJSON(sandbox.path(), {
      location({{"permission", "authorizedWhenInUse"}, {"fix", kFix}}),
      evalLine("p1", "__vexoBridge.on('g1', function (r) {"
                     "  console.log(JSON.stringify([Object.keys(r.message), r.keepCallback, r.message]));"
                     "});"
                     "__vexoBridge.exec('Geolocation', 'getCurrentPosition', ['g1', false, null, null, 'system', false]);"),
  });
  auto logged = consoleOf(lines);
  ASSERT_EQ(logged.size(), 1u) << json(lines).dump();
  // The page takes Object.keys itself because nlohmann's default object sorts its keys. Comparing
  // the parsed message alone could not reveal a changed key order.
  EXPECT_EQ(logged[0][0], json({"timestamp", "altitudeAccuracy", "accuracy", "altitude", "coordsType", "latitude",
                                "longitude"}));
  EXPECT_EQ(logged[0][1], false);
  const json& message = logged[0][2];
  EXPECT_EQ(message["coordsType"], "wgs84");
  EXPECT_EQ(message["altitudeAccuracy"], 15);
  EXPECT_EQ(message["accuracy"], 10);
  EXPECT_EQ(message["altitude"], 50);
  EXPECT_EQ(message["latitude"], 39.9);
  EXPECT_EQ(message["longitude"], 116.4);

  auto defaults = defaultsOf(sandbox);
  // The saved "accuracy" is 15, the vertical value, and not the 10 the page sees under the same
  // name. The timestamp varies from run to run, so it is taken from the answer.
  EXPECT_EQ(defaults["VNADPosition"],
            (json{{"type", "wgs84"}, {"lon", 116.4}, {"lat", 39.9}, {"accuracy", 15}, {"ts", message["timestamp"]}}));
  // This entry is a string holding JSON text, hence the second parse. If the key is absent, "null"
  // is parsed and the checks below fail.
  auto last = json::parse(defaults.value("QLRVexoLastPosInfomation", "null"));
  EXPECT_EQ(last["status"], 1);
  EXPECT_EQ(last["message"], message);
  EXPECT_EQ(last["keepCallback"], false);
}

TEST(ZPGeolocationHost, AWatchWithAddressesFollowsTheGeocoderAndClearsWithAnIdInOtherCase) {
  TempDir sandbox;
  // The watch starts before any fix exists. Then one line feeds two fixes: 39.9 has a placemark
  // and 39.91 is set to fail in the geocoder. The last fix, 39.95, arrives after the watch was
  // cleared by an id in other case.
  auto lines = runHostJSON(sandbox.path(), {
      location({{"permission", "authorizedAlways"},
                {"places", {{{"latitude", 39.9}, {"longitude", 116.4}, {"placemark", {{"name", "A1"}}}},
                            {{"latitude", 39.91}, {"longitude", 116.41}, {"error", 2}}}}}),
      evalLine("p1", "__vexoBridge.on('w', function (r) { console.log(JSON.stringify(r)); });"
                     "__vexoBridge.exec('Geolocation', 'watchPosition', ['w', 'Watch1', false, null, 'system', true]);"),
      location({{"fix", {{{"latitude", 39.9}, {"longitude", 116.4}}, {{"latitude", 39.91}, {"longitude", 116.41}}}}}),
      evalLine("p1", "__vexoBridge.exec('Geolocation', 'clearWatch', ['WATCH1']); console.log('[\"cleared\"]');"),
      location({{"fix", {{"latitude", 39.95}, {"longitude", 116.45}}}}),
  });
  auto logged = consoleOf(lines);
  // Three entries are expected: the addressed position, the failed address and the script's own
  // "cleared" mark. A fourth would mean the fix at 39.95 still reached the page.
  ASSERT_EQ(logged.size(), 3u) << json(lines).dump();
  EXPECT_EQ(logged[0]["status"], 1);
  EXPECT_EQ(logged[0]["keepCallback"], true);
  EXPECT_EQ(logged[0]["message"]["latitude"], 39.9);
  EXPECT_EQ(logged[0]["message"]["address"], json::object());
  EXPECT_EQ(logged[0]["message"]["addresses"], "A1");
  // A failed address is an error answer, yet the position travels along under "result" and the
  // callback stays alive for later fixes.
  EXPECT_EQ(logged[1]["status"], 2);
  EXPECT_EQ(logged[1]["keepCallback"], true);
  EXPECT_EQ(logged[1]["message"]["code"], -1501);
  EXPECT_EQ(logged[1]["message"]["message"], "Coordinate address resolution failed");
  EXPECT_EQ(logged[1]["message"]["result"]["latitude"], 39.91);
  EXPECT_EQ(logged[1]["message"]["result"]["coordsType"], "wgs84");
  EXPECT_EQ(logged[2], json({"cleared"})) << "nothing after the watch is cleared";
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
}

// Runs each pairing of coordinate type and provider in one host process, then the address,
// permission and service cases. A number in `expected` means an error answer with that code; a
// string means success with that coordinate type.
TEST(ZPGeolocationHost, ProviderChoiceAndCoordinateTypes) {
  // Values that are not strings count as absent, so 5 with 7 gives "wgs84". An empty type is
  // accepted without a provider but gives -1504 with "system". Spelling matters too: "GCJ02" alone
  // gives -1503, with "amap" it is answered as "gcj02", while "WGS84" with "system" comes back as
  // written.
  struct Case {
    json coordsType, provider;
    json expected;  // the answered "coordsType", or the error code
  } cases[] = {
      {nullptr, nullptr, "wgs84"},        {"", nullptr, "wgs84"},           {5, 7, "wgs84"},
      {"wgs84", nullptr, "wgs84"},        {"gcj02", nullptr, "gcj02"},      {"bd09ll", nullptr, -1504},
      {"GCJ02", nullptr, -1503},          {"GCJ02", "amap", "gcj02"},       {"xyz", nullptr, -1503},
      {nullptr, "baidu", -1503},          {nullptr, "AMAP", "gcj02"},       {"gcj02", "system", -1504},
      {nullptr, "system", "wgs84"},       {"", "system", -1504},            {"WGS84", "system", "WGS84"},
      {"wgs84", "nowhere", -1503},        {"bd09ll", "amap", -1504},
  };
  std::vector<json> calls = {location({{"permission", "authorizedWhenInUse"}, {"fix", kFix}})};
  // The index becomes the callback id, "c0" to "c16", which ties each answer to its row without
  // relying on output order.
  for (size_t i = 0; i < std::size(cases); ++i)
    calls.push_back(position("c" + std::to_string(i), cases[i].coordsType, cases[i].provider));
  calls.push_back(position("addr", "gcj02", nullptr, true));
  // Each state change precedes the request it is meant for, so moving one of these lines changes
  // which answer is tested. Services go off after permission was denied, and the answer is then
  // -1505 rather than the denial's 1.
  calls.push_back(location({{"permission", "restricted"}}));
  calls.push_back(position("restricted", nullptr, nullptr));
  calls.push_back(location({{"permission", "denied"}}));
  calls.push_back(position("denied", nullptr, nullptr));
  calls.push_back(location({{"services", false}}));
  calls.push_back(position("off", nullptr, nullptr));
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), calls);

  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    auto answer = callbackTo(lines, "c" + std::to_string(i));
    ASSERT_TRUE(answer.is_object()) << c.coordsType << " " << c.provider;
    if (c.expected.is_number()) {
      EXPECT_EQ(answer["status"], 2) << c.coordsType << " " << c.provider;
      EXPECT_EQ(answer["message"]["code"], c.expected) << c.coordsType << " " << c.provider;
    } else {
      EXPECT_EQ(answer["message"]["coordsType"], c.expected) << c.coordsType << " " << c.provider;
      const double latitude = answer["message"]["latitude"];
      // The fix at 39.9 moves by about 0.0014 degrees in "gcj02", far more than the tolerance, so
      // an unshifted latitude would fail. Other types must return the fix exactly.
      if (c.expected == "gcj02") EXPECT_NEAR(latitude, 39.9014035, 1e-6) << "shifted by the map service";
      else EXPECT_EQ(latitude, 39.9);
    }
  }
  auto withAddress = callbackTo(lines, "addr")["message"];
  // The full text is more than the parts joined together: 东华门街道 occurs in it but in none of the
  // fields below.
  EXPECT_EQ(withAddress["addresses"], "北京市东城区东华门街道东长安街1号天安门");
  EXPECT_EQ(withAddress["address"], (json{{"province", "北京市"}, {"city", "北京市"}, {"district", "东城区"},
                                          {"street", "东长安街"}, {"poiName", "天安门"}, {"streetNum", "1号"}}));
  EXPECT_EQ(callbackTo(lines, "restricted")["message"],
            (json{{"code", -1502}, {"message", "Application's use of location services is restricted."}}));
  EXPECT_EQ(callbackTo(lines, "denied")["message"], (json{{"code", 1}, {"message", "Permission verification failed"}}));
  EXPECT_EQ(callbackTo(lines, "off")["message"], (json{{"code", -1505}, {"message", "Location Services No Enabled"}}));
}

TEST(ZPGeolocationHost, TheNavigatorAnswersLocationPermissionFromThisFeature) {
  // Restricted and denied both read as "denied", and both kinds of authorization as "authorized".
  // The last row follows an authorized one, so its "denied" comes from the disabled services.
  const std::pair<json, const char*> cases[] = {
      {{{"permission", "notDetermined"}}, "undetermined"}, {{{"permission", "authorizedAlways"}}, "authorized"},
      {{{"permission", "restricted"}}, "denied"},          {{{"permission", "denied"}}, "denied"},
      {{{"permission", "authorizedWhenInUse"}}, "authorized"}, {{{"services", false}}, "denied"},
  };
  std::vector<json> calls;
  for (const auto& [settings, answer] : cases) {
    calls.push_back(location(settings));
    calls.push_back(checkLocationPermission());
  }
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), calls);
  // A valid location line prints nothing, so the twelve calls give six lines and line i belongs to
  // case i.
  ASSERT_EQ(lines.size(), std::size(cases));
  // The "sync" field holds JSON text, so the expected word is dumped to gain its quotes, as in
  // "\"denied\"".
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(lines[i]["sync"], json(cases[i].second).dump()) << cases[i].first;
}

// Covers wrong types, an empty object or list, unknown names and out-of-range numbers such as
// latitude 95. Each bad line must give exactly one error, which keeps output and input positions
// aligned.
TEST(ZPGeolocationHost, BadLocationLinesAreErrorsAndChangeNothing) {
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), {
      location(1),
      location(json::object()),
      location({{"permission", "maybe"}}),
      location({{"answer", true}}),
      location({{"fix", {{"latitude", 95}, {"longitude", 0}}}}),
      location({{"fix", {{"latitude", "1"}, {"longitude", 2}}}}),
      location({{"fix", json::array()}}),
      location({{"places", {{{"latitude", 1}, {"longitude", 2}}}}}),
      location({{"heading", {{"trueHeading", 3}}}}),
      location({{"geocoderDelay", -1}}),
      location({{"fail", false}}),
      location({{"teleport", true}}),
      location({{"permission", "authorizedAlways"}, {"fix", {{"latitude", 1}}}}),  // a bad half spoils the line
      checkLocationPermission(),
  });
  ASSERT_EQ(lines.size(), 14u);
  for (size_t i = 0; i < 13; ++i) EXPECT_TRUE(lines[i].contains("error")) << lines[i];
  // The thirteenth line held a valid permission beside a fix without longitude. "undetermined"
  // here shows the permission was not applied, so a line is checked as a whole before it takes
  // effect.
  EXPECT_EQ(lines[13]["sync"], "\"undetermined\"");
}

TEST(ZPGeolocationHost, WithoutPrivacyAgreementTheMapServiceRefusesToLocate) {
  TempDir bundle, sandbox;
  // The test edits settings, so it works on a copy and leaves the sample bundle as it was for
  // other tests.
  std::filesystem::copy(sampleBundlePath(), bundle.path(), std::filesystem::copy_options::recursive);
  std::ifstream in(bundle.file("settings.json"));
  json settings = json::parse(in);
  settings["mapServicePrivacyAgreed"] = false;
  // The temporary stream closes at the end of this statement, so the changed file is fully written
  // before the host starts.
  std::ofstream(bundle.file("settings.json")) << settings.dump();
  auto lines = runHostJSON(sandbox.path(),
                           {location({{"permission", "authorizedWhenInUse"}, {"fix", kFix}}),
                            position("map", "gcj02", nullptr), position("device", "wgs84", nullptr)},
                           bundle.path());
  // Only the map service depends on the agreement: "gcj02" goes to it and is refused, while
  // "wgs84" goes to the device provider and is still answered.
  EXPECT_EQ(callbackTo(lines, "map")["message"], (json{{"code", -1502}, {"message", "不能获取到位置"}}));
  EXPECT_EQ(callbackTo(lines, "device")["message"]["coordsType"], "wgs84");
}
