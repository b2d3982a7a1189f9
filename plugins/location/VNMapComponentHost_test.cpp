// The native-page map component through the app binary: page script on a native-engine page
// making the map, calling its methods and listening to its events, the user's fingers on a
// shown window, time on the hand-driven clock.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {

// A shown window's page w1 turned native, with a log() and a map "m" holding marker 7.
std::vector<json> mapPage(const std::string& attributes = "{}", const std::string& events = "{}") {
  // The attributes and events are pasted in as script source, not JSON, so tests can pass
  // functions. The script's `||` treats an explicit 0 as missing: longitude 0 becomes 116.4, and a
  // test that needs the equator has to set it afterwards with updateAttributes. An empty markers
  // list counts as given and stays empty. log() writes its arguments as one JSON array, and
  // cb(tag) logs the tag, the answer and the keep-alive flag, which is the shape the expectations
  // below compare.
  return {showEmptyWindowLine("p1", "w1"),
          {{"advance", 0.1}},
          {{"nativePage", "w1"}},
          evalLine("w1", "var n = __vexoNativePage;"
                         "function log() { console.log(JSON.stringify(Array.prototype.slice.call(arguments))); }"
                         "function cb(tag) { return function (r, keep) { log(tag, r, keep); }; }"
                         "var attrs = " + attributes + ";"
                         "attrs.markers = attrs.markers || [{id: 7, latitude: 39.9, longitude: 116.4}];"
                         "attrs.latitude = attrs.latitude || 39.9; attrs.longitude = attrs.longitude || 116.4;"
                         "n.createElement('map', {ref: 'm', styles: {width: 750, height: 750}, attributes: attrs,"
                         "  events: " + events + "});"),
          {{"advance", 0.2}}};
}

// Takes the first list by value and appends to the copy, so the page's setup runs before the
// test's own steps.
std::vector<json> plus(std::vector<json> a, const std::vector<json>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The answers below are compared as whole objects, so an extra field, another code or a reworded
// message fails the tests.
const json kSuccess = {{"type", "success"}};
// Given inline as a data URL, so the tests that need a picture depend on no file or network.
const std::string kPixelPNG =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
// The second answer of a marker's move, sent when the move ends or is cancelled.
const json kEnd = {{"type", "animationEnd"}};
const json kInvalid = {{"type", "fail"}, {"code", -1}, {"message", "invalid argument"}};
}  // namespace

// Without a duration the move takes one second: its end is logged after "0.9 s" and before "1 s".
// With duration 500 it falls between "0.4 s" and "0.5 s" in the same way, which shows the unit is
// milliseconds. The id is given once as text and once as a number, and both find marker 7.
TEST(VNMapComponentHost, TranslateMarkerAnswersAtOnceAndAtTheEndOfItsDuration) {
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), plus(mapPage(), {
      evalLine("w1", "log('start'); n.callComponentMethod('m', 'translateMarker', {markerId: '7',"
                     " destination: {latitude: 39.91, longitude: 116.41}}, cb('one second'));"),
      {{"advance", 0.9}}, evalLine("w1", "log('0.9 s');"),
      {{"advance", 0.1}}, evalLine("w1", "log('1 s');"),
      evalLine("w1", "n.callComponentMethod('m', 'translateMarker', {markerId: 7, duration: 500,"
                     " destination: {latitude: 39.9, longitude: 116.4}}, cb('half'));"),
      {{"advance", 0.4}}, evalLine("w1", "log('0.4 s');"),
      {{"advance", 0.1}}, evalLine("w1", "log('0.5 s');"),
      evalLine("w1", "n.callComponentMethod('m', 'translateMarker', {markerId: 'nobody',"
                     " destination: {latitude: 1, longitude: 1}}, cb('unknown'));"),
      {{"advance", 2}},
  }));
  // The unknown marker gets one refusal, still marked keep-alive, and the two seconds that follow
  // would show an end answer if one came.
  EXPECT_EQ(consoleJSONOf(lines, "w1"), (std::vector<json>{{"start"}, {"one second", kSuccess, true}, {"0.9 s"},
                                                       {"one second", kEnd, true}, {"1 s"},
                                                       {"half", kSuccess, true}, {"0.4 s"}, {"half", kEnd, true},
                                                       {"0.5 s"}, {"unknown", kInvalid, true}}))
      << json(lines).dump();
}

// The first move is 0.3 s into its one second when a path arrives whose second point has no
// longitude. The running move is ended first, then the path is refused, so "first" gets its end
// answer ahead of the "path" failure. A path that isn't a list is refused too.
TEST(VNMapComponentHost, ABadPointOnAPathStopsTheMarkerAndStartsNothing) {
  TempDir sandbox;
  // The last two seconds run past the moment the first move would have ended by itself; a second
  // end answer would appear in the log.
  auto lines = runHostJSON(sandbox.path(), plus(mapPage(), {
      evalLine("w1", "n.callComponentMethod('m', 'translateMarker', {markerId: '7',"
                     " destination: {latitude: 39.91, longitude: 116.41}}, cb('first'));"),
      {{"advance", 0.3}},
      evalLine("w1", "log('bad path');"
                     "n.callComponentMethod('m', 'moveAlong', {markerId: '7', path: [{latitude: 39.95, longitude: 116.45},"
                     " {latitude: 39.96}]}, cb('path'));"
                     "n.callComponentMethod('m', 'moveAlong', {markerId: '7', path: 'north'}, cb('no list'));"),
      {{"advance", 2}},
  }));
  // The first move ends as it is cancelled, not a second later.
  EXPECT_EQ(consoleJSONOf(lines, "w1"), (std::vector<json>{{"first", kSuccess, true}, {"bad path"}, {"first", kEnd, true},
                                                       {"path", kInvalid, true}, {"no list", kInvalid, true}}))
      << json(lines).dump();
}

// Puts the map exactly at 0, 0 by an attribute update and reads the camera back, then sends a run
// of calls that mostly have too little to work with. Each of these answers once, with keep-alive
// false.
TEST(VNMapComponentHost, CameraQueriesAndTheMendedEquator) {
  TempDir sandbox;
  // mapPage would replace a latitude of 0 by its default, so the page starts at 0.0001 and the
  // update that follows does the real work. The script's default also turns this longitude of 0
  // into 116.4, so both coordinates have to change for the centre to match.
  auto lines = runHostJSON(sandbox.path(), plus(mapPage("{latitude: 0.0001, longitude: 0, scale: 12, rotate: 30}"), {
      evalLine("w1", "n.updateAttributes('m', {latitude: 0, longitude: 0});"),
      evalLine("w1", "n.callComponentMethod('m', 'getCenterLocation', cb('centre'));"
                     "n.callComponentMethod('m', 'getScale', cb('scale'));"
                     "n.callComponentMethod('m', 'getRotate', cb('rotate'));"
                     "n.callComponentMethod('m', 'getSkew', cb('skew'));"
                     "n.callComponentMethod('m', 'getUserLocation', cb('user'));"
                     "n.callComponentMethod('m', 'includePoints', {padding: [1]}, cb('no points'));"
                     "n.callComponentMethod('m', 'moveToLocation', {}, cb('nowhere'));"
                     "n.callComponentMethod('m', 'addMarkers', {markers: 3}, cb('bad markers'));"
                     "n.callComponentMethod('m', 'removeMarkers', {markerIds: ['7']}, cb('removed'));"
                     "n.callComponentMethod('m', 'removeGroundOverlay', {id: 'g'}, cb('no overlay'));"
                     "n.callComponentMethod('m', 'setLocMarkerIcon', 5, cb('icon'));"
                     "n.callComponentMethod('m', 'initMarkerCluster', {gridSize: 80}, cb('cluster'));"),
  }));
  // Some calls fail with this and others with "invalid argument". Here it comes from asking for
  // the user's position, including no points and moving nowhere: no position has been given to the
  // phone in this test, so an empty moveToLocation has no target.
  const json noResult = {{"type", "fail"}, {"code", -100}, {"message", "no result"}};
  // The scale and rotation are the ones the attributes set, 12 and 30, which shows the later
  // update of the centre left them alone. The skew was never given and reads 0.
  EXPECT_EQ(consoleJSONOf(lines, "w1"),
            (std::vector<json>{{"centre", {{"type", "success"}, {"data", {{"latitude", 0.0}, {"longitude", 0.0}}}}, false},
                               {"scale", {{"type", "success"}, {"data", {{"scale", 12.0}}}}, false},
                               {"rotate", {{"type", "success"}, {"data", {{"rotate", 30.0}}}}, false},
                               {"skew", {{"type", "success"}, {"data", {{"skew", 0.0}}}}, false},
                               {"user", noResult, false},
                               {"no points", noResult, false},
                               {"nowhere", noResult, false},
                               {"bad markers", kInvalid, false},
                               {"removed", kSuccess, false},
                               {"no overlay", kInvalid, false},
                               {"icon", kInvalid, false},
                               {"cluster", kSuccess, false}}))
      << json(lines).dump();
}

// Follows one overlay, "g", through adding, a failed update, a good update and removal, with
// refused calls in between. Corners at exactly 0 must count as given and not as missing.
TEST(VNMapComponentHost, GroundOverlaysByIdWithCornersOnTheEquator) {
  TempDir sandbox;
  const std::string& png = kPixelPNG;
  // One corner has its latitude as the text '0.01', which is accepted as a number. The later call
  // with 'x' in that place is refused.
  const std::string bounds = "{southwest: {latitude: 0, longitude: 0}, northeast: {latitude: '0.01', longitude: 0.01}}";
  // The first script makes three calls: the first is valid, the second has a latitude that is no
  // number, the third has no id. Each later step is a script of its own, so the answers of the
  // earlier one are logged before it.
  auto lines = runHostJSON(sandbox.path(), plus(mapPage(), {
      evalLine("w1", "n.callComponentMethod('m', 'addGroundOverlay', {id: 'g', src: '" + png + "', bounds: " + bounds +
                     "}, cb('add'));"
                     "n.callComponentMethod('m', 'addGroundOverlay', {id: 'g', src: '" + png +
                     "', bounds: {southwest: {latitude: 'x', longitude: 0}, northeast: {latitude: 1, longitude: 1}}}, cb('text'));"
                     "n.callComponentMethod('m', 'addGroundOverlay', {src: '" + png + "', bounds: " + bounds + "}, cb('no id'));"),
      evalLine("w1", "n.callComponentMethod('m', 'updateGroundOverlay', {id: 'g', src: 'data:image/png;base64,AAAA', bounds: " +
                     bounds + "}, function (r) { log('broken', r.type, r.code); });"),
      evalLine("w1", "n.callComponentMethod('m', 'updateGroundOverlay', {id: 'g', src: '" + png + "', bounds: " + bounds +
                     ", opacity: 0.5, zIndex: 0}, cb('update'));"),
      evalLine("w1", "n.callComponentMethod('m', 'removeGroundOverlay', {id: 'g'}, cb('remove'));"
                     "n.callComponentMethod('m', 'removeGroundOverlay', {id: 'g'}, cb('again'));"),
  }));
  // "text" and "no id" are logged before "add" although "add" was called first: bad arguments are
  // refused within the call, while a success is answered later. The broken picture fails with its
  // own code, -4, and leaves "g" in place, since the next update succeeds. The second removal
  // finds no such id any more and is refused.
  EXPECT_EQ(consoleJSONOf(lines, "w1"), (std::vector<json>{{"text", kInvalid, false}, {"no id", kInvalid, false},
                                                       {"add", kSuccess, false}, {"broken", "fail", -4},
                                                       {"update", kSuccess, false}, {"remove", kSuccess, false},
                                                       {"again", kInvalid, false}}))
      << json(lines).dump();
}

// Events reach the page as {"detail": ...} only while it listens; region changes are
// classified on the clock from the user's fingers and from attribute changes.
TEST(VNMapComponentHost, EventsFollowListeningAndRegionChangesTheirCause) {
  TempDir sandbox;
  // enableRotate is switched on for the twist further down. A label is logged before each action,
  // so every region event can be matched to what caused it. After regionchange is removed the same
  // drag is made again and has to leave no trace, while the newly added tap is heard.
  auto lines = runHostJSON(sandbox.path(), plus(mapPage("{enableRotate: true}",
                                                        "{regionchange: function (p) { log('region', p.detail); },"
                                                        " updated: function (p) { log('updated', p); }}"), {
      evalLine("w1", "log('drag');"),
      {{"drag", {{100, 300}, {150, 300}, {200, 300}}}, {"seconds", 0.3}},
      {{"advance", 0.3}},
      evalLine("w1", "log('rotate attribute');"),
      evalLine("w1", "n.updateAttributes('m', {rotate: 20});"),
      {{"advance", 0.3}},
      evalLine("w1", "log('pinch');"),
      {{"pinch", {{"center", {195, 200}}, {"from", 100}, {"to", 200}}}},
      {{"advance", 0.3}},
      evalLine("w1", "log('twist');"),
      {{"twist", {{"center", {195, 200}}, {"degrees", 40}}}},
      {{"advance", 0.3}},
      evalLine("w1", "n.removeEventListener('m', 'regionchange'); log('tap, not listening');"
                     "n.addEventListener('m', 'tap', function (p) { log('tap', Object.keys(p.detail)); });"),
      {{"drag", {{100, 300}, {150, 300}, {200, 300}}}, {"seconds", 0.3}},
      {{"tap", {{"point", {20, 300}}}}},
      {{"advance", 0.3}},
      evalLine("w1", "n.callComponentMethod('m', 'getRotate', function (r) { log('turned', r.data.rotate > 20); });"),
  }));
  // Builds the line the page's listener logs for one half of a region change.
  auto region = [](const char* type, const char* cause) {
    return json{"region", {{"type", type}, {"causedBy", cause}}};
  };
  // How many region events the loading produces is not fixed here, so the exact comparison starts
  // at the "drag" label.
  const auto console = consoleJSONOf(lines, "w1");
  // Loading: the first region change of the attributes, then the map's load.
  ASSERT_GE(console.size(), 3u) << json(lines).dump();
  // If "drag" was never logged the tail is empty and the comparison below fails.
  const std::vector<json> tail(std::find(console.begin(), console.end(), json{"drag"}), console.end());
  // The load event has no content, so its detail is an empty object. It is looked for in the whole
  // log because it comes before the tail.
  EXPECT_NE(std::find(console.begin(), console.end(), json{"updated", {{"detail", json::object()}}}), console.end())
      << json(lines).dump();
  // A gesture begins as "gesture" and names its kind at the end: "drag" for a drag, "scale" for a
  // pinch, and "drag" again for a twist. A change by attribute is "update" at both ends. The last
  // line shows the twist took the map beyond the 20 degrees set by the attribute.
  EXPECT_EQ(tail, (std::vector<json>{{"drag"}, region("begin", "gesture"), region("end", "drag"),
                                     {"rotate attribute"}, region("begin", "update"), region("end", "update"),
                                     {"pinch"}, region("begin", "gesture"), region("end", "scale"),
                                     {"twist"}, region("begin", "gesture"), region("end", "drag"),
                                     {"tap, not listening"}, {"tap", json::array({"latitude", "longitude"})},
                                     {"turned", true}}))
      << json(lines).dump();
}

// The user's taps on a marker, a control, a cluster and a point of interest; the phone's
// position; custom callouts from "cover-view" children; the cluster callbacks with keep-alive.
TEST(VNMapComponentHost, TapsPositionCalloutsAndClusterCallbacks) {
  // The map is 390 points wide, so its centre is at 195. Marker 7 stands there, and a tap at 188,
  // just above, lands on its pin. The control fills the 100 × 100 points at the top left, which
  // takes in the tap at (20, 20).
  TempDir sandbox;
  const std::string& png = kPixelPNG;
  // The phone reports the same position twice, and one "position" entry is expected. Later `clear:
  // true` replaces marker 7 by two joining markers on one spot, which must form a cluster, and
  // zooming on click is off so that the tap is just reported. Finally the map moves elsewhere with
  // its markers emptied, so that a tap at the centre reaches the point of interest beneath.
  auto lines = runHostJSON(sandbox.path(), plus(mapPage(
      "{showLocation: true, controls: [{id: 9, clickable: true, iconPath: '" + png + "',"
      " position: {left: 0, top: 0, width: 100, height: 100}}]}",
      "{markertap: function (p) { log('markertap', p.detail); }, controltap: function (p) { log('controltap', p.detail); },"
      " userlocationchange: function (p) { log('position', Object.keys(p.detail)); },"
      " poitap: function (p) { log('poitap', p.detail.datail.name); }}"), {
      {{"tap", {{"point", {195, 188}}}}}, {{"advance", 0.3}},
      {{"tap", {{"point", {20, 20}}}}}, {{"advance", 0.3}},
      {{"location", {{"permission", "authorizedWhenInUse"}, {"fix", {{"latitude", 39.9}, {"longitude", 116.4}}}}}},
      {{"advance", 0.1}},
      {{"location", {{"fix", {{"latitude", 39.9}, {"longitude", 116.4}}}}}},
      {{"advance", 0.1}},
      evalLine("w1", "n.createElement('cover-view', {ref: 'c', attributes: {slot: 'callout'}}, 'm');"
                     "n.createElement('cover-view', {ref: 'c7', attributes: {markerId: 7}}, 'c');"
                     "n.callComponentMethod('m', 'initMarkerCluster', {enableDefaultStyle: false, zoomOnClick: false}, cb('init'));"
                     "n.callComponentMethod('m', 'on', 'markerClusterCreate', function (r, keep) { log('create', r.clusters[0].markerIds, keep); });"
                     "n.callComponentMethod('m', 'on', 'markerClusterClick', function (r, keep) { log('click', r.markerIds, keep); });"
                     "n.callComponentMethod('m', 'addMarkers', {clear: true, markers: [{id: 1, latitude: 39.9, longitude: 116.4, joinCluster: true},"
                     " {id: 2, latitude: 39.9, longitude: 116.4, joinCluster: true}]}, cb('clustered'));"),
      {{"advance", 0.3}},
      {{"tap", {{"point", {195, 195}}}}}, {{"advance", 0.3}},
      evalLine("w1", "n.updateAttributes('m', {latitude: 30.64, longitude: 104.08, markers: []});"),
      {{"advance", 0.3}},
      {{"tap", {{"point", {195, 195}}}}}, {{"advance", 0.3}},
  }));
  // The two callbacks given to "on" are called with keep-alive true, unlike the single answers to
  // "init" and "clustered". The place's name is read from under the key `datail`, spelled as the
  // event carries it, so pages depend on that spelling.
  EXPECT_EQ(consoleJSONOf(lines, "w1"),
            (std::vector<json>{{"markertap", {{"markerId", 7}}}, {"controltap", {{"controlId", 9}}},
                               {"position", json::array({"latitude", "longitude"})},
                               {"init", kSuccess, false}, {"clustered", kSuccess, false},
                               {"create", json::array({1, 2}), true}, {"click", json::array({1, 2}), true},
                               {"poitap", "西城公园"}}))
      << json(lines).dump();
}

// A callout the page announces as a "cover-view" child after the map showed its marker: the
// marker's view is rebuilt with it, shows it at once ("ALWAYS") and a tap on it is a
// "callouttap". The user-position icon loads from the page's picture.
TEST(VNMapComponentHost, AnnouncedCalloutsTakeTapsAndThePositionIconLoads) {
  // The same point, 65 above the marker's position, is tapped twice. Before the announcement there
  // is no callout view to hit and the tap goes to the map. Afterwards the 200 × 100 callout covers
  // the point and takes the tap.
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), plus(mapPage(
      "{markers: [{id: 7, latitude: 39.9, longitude: 116.4, customCallout: {display: 'ALWAYS'}}]}",
      "{callouttap: function (p) { log('callouttap', p.detail); }, tap: function (p) { log('map tap'); }}"), {
      {{"tap", {{"point", {195, 130}}}}}, {{"advance", 0.3}},
      evalLine("w1", "log('announced');"
                     "n.createElement('cover-view', {ref: 'c', attributes: {slot: 'callout'}}, 'm');"
                     "n.createElement('cover-view', {ref: 'c7', attributes: {markerId: 7}, styles: {width: 200, height: 100}}, 'c');"),
      {{"advance", 0.3}},
      {{"tap", {{"point", {195, 130}}}}}, {{"advance", 0.3}},
      evalLine("w1", "n.callComponentMethod('m', 'setLocMarkerIcon', '" + kPixelPNG + "', cb('icon'));"),
      {{"advance", 0.3}},
  }));
  // One "map tap" is expected, so the tap on the callout must not reach the map as well. The
  // marker asks for "ALWAYS", so no tap on the pin is needed to open its callout first.
  EXPECT_EQ(consoleJSONOf(lines, "w1"), (std::vector<json>{{"map tap"}, {"announced"}, {"callouttap", {{"markerId", 7}}},
                                                       {"icon", kSuccess, false}}))
      << json(lines).dump();
}

// The methods' successful answers, and the two events the user raises on the map's own views:
// a marker's label and the user's position.
TEST(VNMapComponentHost, MethodsAnswerTheirResultsAndLabelsAndThePositionTakeTaps) {
  // The clock is moved on after each camera move, so the centre is read once the map has arrived.
  // The coordinates are compared within 0.01 of a degree.
  TempDir sandbox;
  // The tap at (240, 210) is right of and below the marker, on its 100 × 40 label, and must give
  // "labeltap" without "markertap". Text in place of the list of ids is refused and removes
  // nothing: the moveAlong right after it still finds marker 7. Its 200 ms end within the 0.3 s
  // that follow.
  auto lines = runHostJSON(sandbox.path(), plus(mapPage(
      "{showLocation: true, markers: [{id: 7, latitude: 39.9, longitude: 116.4,"
      " label: {content: 'seven', width: 100, height: 40}}]}",
      "{labeltap: function (p) { log('labeltap', p.detail); }, markertap: function (p) { log('markertap', p.detail); },"
      " anchorpointtap: function (p) { log('anchorpointtap', Object.keys(p.detail)); }}"), {
      {{"location", {{"permission", "authorizedWhenInUse"}, {"fix", {{"latitude", 39.9}, {"longitude", 116.4}}}}}},
      {{"advance", 0.1}},
      {{"tap", {{"point", {240, 210}}}}}, {{"advance", 0.3}},
      evalLine("w1", "function near(a, b) { return Math.abs(a - b) < 0.01; }"
                     "n.callComponentMethod('m', 'getRegion', function (r) {"
                     "  log('region', r.type, r.data.southwest.latitude < 39.9 && 39.9 < r.data.northeast.latitude,"
                     "      r.data.southwest.longitude < 116.4 && 116.4 < r.data.northeast.longitude); });"
                     "n.callComponentMethod('m', 'getUserLocation', function (r) { log('user', r.type, Object.keys(r.data)); });"
                     "n.callComponentMethod('m', 'removeMarkers', {markerIds: '7'}, cb('ids no list'));"
                     "n.callComponentMethod('m', 'moveAlong', {markerId: '7', duration: 200,"
                     " path: [{latitude: 39.9, longitude: 116.401}, {latitude: 39.9, longitude: 116.4}]}, cb('path'));"),
      {{"advance", 0.3}},
      evalLine("w1", "n.callComponentMethod('m', 'moveToLocation', {latitude: 30.5, longitude: 104.5}, cb('move'));"),
      {{"advance", 1}},
      evalLine("w1", "n.callComponentMethod('m', 'getCenterLocation', function (r) {"
                     "  log('centre', near(r.data.latitude, 30.5), near(r.data.longitude, 104.5)); });"
                     "n.callComponentMethod('m', 'includePoints', {points: [{latitude: 31, longitude: 105},"
                     " {latitude: 31.2, longitude: 105.2}], padding: [10, 10, 10, 10]}, cb('include'));"),
      {{"advance", 1}},
      evalLine("w1", "n.callComponentMethod('m', 'getCenterLocation', function (r) {"
                     "  log('between', near(r.data.latitude, 31.1), near(r.data.longitude, 105.1)); });"
                     "n.callComponentMethod('m', 'moveToLocation', {}, cb('to the user'));"),
      {{"advance", 1}},
      {{"tap", {{"point", {195, 195}}}}}, {{"advance", 0.3}},
      evalLine("w1", "n.callComponentMethod('m', 'setLocMarkerIcon', 'data:image/png;base64,AAAA',"
                     " function (r) { log('broken icon', r.type, r.code); });"),
      {{"advance", 0.3}},
  }));
  // The points (31, 105) and (31.2, 105.2) with equal padding on four sides put the centre midway,
  // near (31.1, 105.1). An empty moveToLocation succeeds here because the phone has a position,
  // and it brings the user's dot to the centre for the last tap. A picture that can't be read
  // gives -100, while an icon argument of the wrong type in the camera test gives "invalid
  // argument".
  EXPECT_EQ(consoleJSONOf(lines, "w1"),
            (std::vector<json>{{"labeltap", {{"markerId", 7}}},
                               {"region", "success", true, true},
                               {"user", "success", json::array({"latitude", "longitude"})},
                               {"ids no list", kInvalid, false},
                               {"path", kSuccess, true}, {"path", kEnd, true},
                               {"move", kSuccess, false}, {"centre", true, true},
                               {"include", kSuccess, false}, {"between", true, true},
                               {"to the user", kSuccess, false},
                               {"anchorpointtap", json::array({"latitude", "longitude"})},
                               {"broken icon", "fail", -100}}))
      << json(lines).dump();
}

// While markers move, the screen shows each pin turned to its heading: the direction of travel
// (east, 90) for moveAlong without "autoRotate", 45 for translateMarker with "rotate" 45, and
// upright for "rotate" -10. A pin 22 wide and 32 high is wider than high at 90, about square at
// 45 and higher than wide at 0.
TEST(VNMapComponentHost, MovingMarkersShowTheirHeadingsOnScreen) {
  // The markers are 0.0015 degrees apart, about 70 points at zoom 16, so they stand near x = 125,
  // 195 and 265, each within its own band below. The moves last ten seconds and the picture is
  // taken after half a second, when marker 1 has gone little more than 2 points of its 47 and is
  // still well inside its band.
  TempDir sandbox;
  const std::string shot = sandbox.file("moving.png");
  auto lines = runHostJSON(sandbox.path(), plus(mapPage(
      "{markers: [{id: 1, latitude: 39.9, longitude: 116.3985}, {id: 2, latitude: 39.9, longitude: 116.4},"
      " {id: 3, latitude: 39.9, longitude: 116.4015}]}"), {
      evalLine("w1", "n.callComponentMethod('m', 'moveAlong', {markerId: 1, duration: 10000,"
                     " path: [{latitude: 39.9, longitude: 116.3995}]}, cb('east'));"
                     "n.callComponentMethod('m', 'translateMarker', {markerId: 2, duration: 10000, rotate: 45,"
                     " destination: {latitude: 39.9005, longitude: 116.4}}, cb('45'));"
                     "n.callComponentMethod('m', 'translateMarker', {markerId: 3, duration: 10000, rotate: -10,"
                     " destination: {latitude: 39.9005, longitude: 116.4015}}, cb('-10'));"),
      {{"advance", 0.5}},
      {{"snapshot", shot}},
  }));
  // Just the first answers have come: the picture is taken while the three moves are still
  // running.
  EXPECT_EQ(consoleJSONOf(lines, "w1"), (std::vector<json>{{"east", kSuccess, true}, {"45", kSuccess, true}, {"-10", kSuccess, true}}))
      << json(lines).dump();
  // A missing picture file reads as no bytes, which don't decode, so the test stops at the
  // assertion instead of reading pixels.
  auto decoded = CGImage::decode(readFileBytes(shot).value_or(std::vector<uint8_t>{}), false);
  ASSERT_TRUE(decoded);
  const auto& screen = *decoded->frames.front();
  // The red pixels' box within a band of the screen: {width, height}.
  auto redBox = [&](int64_t left, int64_t right) {
    // The box starts inside out, with its left edge at the right limit and its top below the
    // scanned rows, so the first red pixel sets all four edges.
    int64_t x0 = right, x1 = left - 1, y0 = 1000, y1 = -1;
    for (int64_t y = 100; y < 280; ++y)
      for (int64_t x = left; x < right; ++x) {
        const auto p = screen.pixelAt(x, y);
        // Strong red with little green and blue is counted; paler pixels, such as blended edges,
        // are left out.
        if (p[0] > 180 && p[1] < 100 && p[2] < 100) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    // Both edges are pixels inside the box, hence the + 1: columns 110 to 141 are 32 wide.
    return std::pair<double, double>(static_cast<double>(x1 - x0 + 1), static_cast<double>(y1 - y0 + 1));
  };
  const auto east = redBox(60, 160), turned = redBox(160, 230), upright = redBox(230, 330);
  // Upright, the pin's sides differ by 32 / 22 = 1.45, so asking for 1.2 leaves room for pixels
  // lost at the edges.
  EXPECT_GT(east.first, east.second * 1.2) << east.first << " x " << east.second;
  // A 22 × 32 rectangle turned by 45 degrees has a box of (22 + 32) / √2 = 38.2 both ways, hence a
  // ratio near 1.
  EXPECT_NEAR(turned.first / turned.second, 1, 0.15) << turned.first << " x " << turned.second;
  EXPECT_GT(upright.second, upright.first * 1.2) << upright.first << " x " << upright.second;
}

// A marker off screen gets its view as a drag brings it in, and takes the tap there; the one
// dragged out gets a view again when it comes back, and takes taps as before.
TEST(VNMapComponentHost, MarkersDraggedIntoViewTakeTaps) {
  // At zoom 16 the world is 256 × 65536 points round, so 0.0065 degrees make 303. The drag from
  // 350 to 47 moves the map by exactly that and puts marker 8 where marker 7 stood; the second
  // drag undoes it. Each drag repeats its last point, so the finger is at rest when it lifts. The
  // tap is at the same place all three times.
  TempDir sandbox;
  // Marker 8 lies 303 points east of marker 7 at zoom 16, off the 390-point-wide map.
  auto lines = runHostJSON(sandbox.path(), plus(mapPage(
      "{markers: [{id: 7, latitude: 39.9, longitude: 116.4}, {id: 8, latitude: 39.9, longitude: 116.4065}]}",
      "{markertap: function (p) { log('markertap', p.detail); }, tap: function (p) { log('map tap'); }}"), {
      {{"tap", {{"point", {195, 188}}}}}, {{"advance", 0.3}},
      {{"drag", {{350, 300}, {200, 300}, {47, 300}, {47, 300}}}, {"seconds", 0.3}}, {{"advance", 0.3}},
      {{"tap", {{"point", {195, 188}}}}}, {{"advance", 0.3}},
      {{"drag", {{47, 300}, {200, 300}, {350, 300}, {350, 300}}}, {"seconds", 0.3}}, {{"advance", 0.3}},
      {{"tap", {{"point", {195, 188}}}}}, {{"advance", 0.3}},
  }));
  // A marker without a view at that place would let the tap through, and "map tap" would be logged
  // instead.
  EXPECT_EQ(consoleJSONOf(lines, "w1"), (std::vector<json>{{"markertap", {{"markerId", 7}}}, {"markertap", {{"markerId", 8}}},
                                                       {"markertap", {{"markerId", 7}}}}))
      << json(lines).dump();
}

// A million entries in one call are refused from the list's length alone, as a method's
// "invalid argument" or an attribute left as it was; the marker that was there stays, and a
// hundred thousand markers are taken (the default limits).
TEST(VNMapComponentHost, AMillionMarkersAreRefusedAndAHundredThousandTaken) {
  // The entries of the big list are zeros and not markers. Its call also says `clear: true`, so
  // the refusal has to come before anything is cleared: marker 7 must still be there to move. The
  // attribute update with the same list has no callback, and the same move shows that it changed
  // nothing.
  TempDir sandbox;
  // The hundred thousand get ids from 100 on, clear of marker 7. Their latitudes repeat every 317
  // and their longitudes every 331 entries, both primes, so a pair would come again after 104,927
  // entries and no two markers share a position. They cover about 0.4 by 0.6 degrees.
  auto lines = runHostJSON(sandbox.path(), plus(mapPage(), {
      evalLine("w1", "var million = new Array(1000000).fill(0);"
                     "n.callComponentMethod('m', 'addMarkers', {markers: million, clear: true}, cb('million'));"
                     "n.updateAttributes('m', {markers: million});"),
      {{"advance", 0.1}},
      evalLine("w1", "n.callComponentMethod('m', 'translateMarker', {markerId: '7', duration: 100,"
                     " destination: {latitude: 39.91, longitude: 116.41}}, cb('still there'));"),
      {{"advance", 0.2}},
      evalLine("w1", "var many = [];"
                     "for (var i = 0; i < 100000; i++)"
                     "  many.push({id: 100 + i, latitude: 39.7 + (i % 317) / 800, longitude: 116.1 + (i % 331) / 550,"
                     "             joinCluster: true});"
                     "n.callComponentMethod('m', 'addMarkers', {markers: many, clear: false}, cb('hundred thousand'));"),
      {{"advance", 0.1}},
      evalLine("w1", "log('next line');"),
  }));
  // "next line" shows the page still runs scripts after the big call. The text printed on failure
  // is cut at 4000 characters to keep it readable.
  EXPECT_EQ(consoleJSONOf(lines, "w1"), (std::vector<json>{{"million", kInvalid, false},
                                                       {"still there", kSuccess, true}, {"still there", kEnd, true},
                                                       {"hundred thousand", kSuccess, false}, {"next line"}}))
      << json(lines).dump().substr(0, 4000);
}
