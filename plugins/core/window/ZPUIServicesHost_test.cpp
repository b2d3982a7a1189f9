// Safe area, rendered content, saved options and native-engine pages through page script
// run by the app.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {
// Page scripts drive the window actions through __vexoBridge, and the host's whole output is
// compared with an exact, ordered list of JSON lines. A test gives runHostJSON a sandbox and a
// list of steps, which are scripts for a named page, clock advances, or device and native page
// settings. Output comes from console.log and from callback answers, so one extra, lost or
// reordered line fails the test. The helpers live in the page they are evaluated in, so a page
// needs kHelpers before a script there calls act, ask or said.
const char* kHelpers =
    "function act(a, args) { __vexoBridge.exec('UI', a, args); }"
    "function ask(a, args) { return __vexoBridge.execSync('UI', a, args); }"
    "function said(id) { __vexoBridge.on(id, function (r) { console.log(id, JSON.stringify(r.message)); }); }";

// The synchronous answers are JSON text, hence JSON.parse before the insets are read. An unknown
// window still gets the device's top inset of 20 but zero content insets, so its line reads "0 0
// 20". Each said(id) comes before the action that answers to that id, so the listener is in place
// when the answer arrives.
TEST(ZPUIServicesHostTest, SafeAreaAndRenderedContentOfAShownWindow) {
  TempDir sandbox;
  auto lines = runHostJSON(
      sandbox.path(),
      {
          {{"phone", "phoneWithoutNotch"}},
          evalLine("p1", kHelpers),
          evalLine("p1", "act('NWindow', ['w1', ['', {}]]); act('show', ['w1', ['none', 0]]);"),
          {{"advance", 0.1}},
          evalLine("p1", "var s = JSON.parse(ask('getSafeAreaInsets', ['w1']));"
                     "console.log(s.top, s.left, s.bottom, s.right, s.deviceTop, s.deviceLeft, s.deviceBottom, s.deviceRight);"
                     "s = JSON.parse(ask('getSafeAreaInsets', ['nobody']));"
                     "console.log(s.top, s.bottom, s.deviceTop);"
                     "console.log(ask('isFullScreen', []), ask('needTouchEvent', ['w1']));"),
          evalLine("p1", "said('blank'); act('checkRenderedContent', [null, ['w1', 'blank']]);"
                     "said('none'); act('checkRenderedContent', [null, ['nobody', 'none']]);"),
          evalLine("p1", "act('setCssText', ['w1', ['body { background: #204080 }']]);"
                     "said('top'); act('checkRenderedContent', [null, ['w1', 'top', {type: 'top'}]]);"),
          evalLine("p1", "said('m'); act('getMetrics', ['w1', ['m']]);"),
          // Styled before it is shown: the page fills the window once shown.
          evalLine("p1", "act('NWindow', ['w2', ['', {}]]); act('setCssText', ['w2', ['html { background: black }']]);"
                     "act('show', ['w2', ['none', 0]]);"),
          {{"advance", 0.1}},
          evalLine("p1", "said('w2'); act('checkRenderedContent', [null, ['w2', 'w2', {type: 'bottom'}]]);"),
      });
  // Builds the host's record of one answer: status 1 carries a result, status 2 an error with code
  // and message. All the answers here are one-shot, so keepCallback is false.
  auto callback = [](const char* id, int status, json message) {
    return json{{"page", "p1"}, {"callback", id}, {"status", status}, {"message", message}, {"keepCallback", false}};
  };
  // An answer gives two lines, first the host's callback record and then what the page's listener
  // logged. The records compare as JSON, where key order does not matter, but the console lines
  // are plain text, so their keys must stand in the alphabetical order in which they are printed.
  EXPECT_EQ(lines, (std::vector<json>{
                       consoleLine("p1", "20 0 0 0 20 0 0 0"),
                       consoleLine("p1", "0 0 20"),
                       consoleLine("p1", "false false"),
                       callback("blank", 1, {{"rendered", false}}),
                       consoleLine("p1", "blank {\"rendered\":false}"),
                       callback("none", 2, {{"code", -99}, {"message", "Unknown error (-99)"}}),
                       consoleLine("p1", R"X(none {"code":-99,"message":"Unknown error (-99)"})X"),
                       callback("top", 1, {{"rendered", true}}),
                       consoleLine("p1", "top {\"rendered\":true}"),
                       callback("m", 1, {{"left", 0}, {"top", 0}, {"width", 375}, {"height", 667}}),
                       consoleLine("p1", "m {\"height\":667,\"left\":0,\"top\":0,\"width\":375}"),
                       callback("w2", 1, {{"rendered", true}}),
                       consoleLine("p1", "w2 {\"rendered\":true}"),
                   }));
}

// Module calls answer at once through execSync, while messages show up as console lines of the
// page that receives them. Both choose the receiver by view name, as 'nview' does for page n1, and
// an unknown name falls back to the main page p1.
TEST(ZPUIServicesHostTest, MessagesAndModuleCallsReachNativePages) {
  TempDir sandbox;
  // The message handler logs the origin it is given, which is the sender's page id: n1 appears as
  // "n1" although its view name is nview. The module handler hands the sent value straight back,
  // so what the caller prints shows how a value survives both directions.
  const char* nativeSide =
      "__vexoNativePage.onmessage = function (d, o) { console.log('got', JSON.stringify(d), 'from', o); };"
      "__vexoNativePage.onmodulecall = function (p) { return p.data.value; };";
  // The answer text is evaluated again inside parentheses so that typeof shows the kind it stands
  // for. The string x must come back as "x" with its quotes, or eval would look up a variable of
  // that name.
  auto lines = runHostJSON(
      sandbox.path(),
      {
          {{"nativePage", "p1"}},  // the main page, the first one opened
          {{"nativePage", "n1"}, {"name", "nview"}},
          evalLine("p1", kHelpers),
          evalLine("p1", nativeSide),
          evalLine("n1", kHelpers),
          evalLine("n1", nativeSide),
          evalLine("p1", "[3.5, 7, true, 1700000000000, 'x'].forEach(function (v) {"
                     "  var text = ask('__callNativeModuleSync', ['p1', [{value: v}, 'nview']]);"
                     "  console.log(text, typeof eval('(' + text + ')'));"
                     "});"
                     "console.log(ask('__callNativeModuleSync', ['p1', [{value: 1}, 'nobody']]));"),
          evalLine("p1", "act('postMessageToZeliNView', ['p1', [{a: 1}, 'nview']]);"),
          evalLine("n1", "act('postMessageToZeliNView', ['n1', ['to myself']]);"
                     "act('postMessageToZeliNView', ['n1', ['to the main page', 'nobody']]);"),
      });
  EXPECT_EQ(lines, (std::vector<json>{
                       consoleLine("p1", "3.5 number"),
                       consoleLine("p1", "7 number"),
                       consoleLine("p1", "true boolean"),
                       consoleLine("p1", "1700000000000 number"),
                       consoleLine("p1", "\"x\" string"),
                       consoleLine("p1", "1"),  // an unknown name: the main page, here a native one
                       consoleLine("n1", "got {\"a\":1} from p1"),
                       consoleLine("n1", "got \"to myself\" from n1"),
                       consoleLine("p1", "got \"to the main page\" from n1"),
                   }));
}

// Options set with a dictionary can be read back as JSON, and setting them with no parameter array
// clears them again. The second console line therefore has null for the cleared favorite and null
// for the share options of an unknown window.
TEST(ZPUIServicesHostTest, SavedOptionsInAQuickrunApp) {
  TempDir sandbox, bundle;
  // The sample bundle is copied so that its app.json can be replaced without changing the shared
  // original.
  std::filesystem::copy(sampleBundlePath(), bundle.path(), std::filesystem::copy_options::recursive);
  // The stream is a temporary that closes at the end of the statement, so the manifest is
  // completely written before the host starts.
  std::ofstream(bundle.path() + "/app.json") << R"({"id": "VXQuick", "name": "Quick", "quickrun": true})";
  // Wraps an action name into the full method name that the native pages' synchronous entry takes:
  // getFavoriteOptions becomes JSWindow_getFavoriteOptions: with its colon, and the window id
  // travels in its own argument array.
  const char* nativeGet = "function saved(a, id) {"
                          "  return __vexoBridge.execSync('UI', 'NViewsyncExecMethod', ['UI', '', 'JSWindow_' + a + ':', [id]]);"
                          "}";
  auto lines = runHostJSON(
      sandbox.path(),
      {
          evalLine("p1", kHelpers),
          evalLine("p1", nativeGet),
          evalLine("p1", "act('setFavoriteOptions', ['p1', [{title: 'Fav'}]]);"
                     "act('setShareOptions', ['p1', [{href: 'https://a.test/'}]]);"
                     "console.log(saved('getFavoriteOptions', 'p1'), saved('getShareOptions', 'p1'));"
                     "act('setFavoriteOptions', ['p1']);"
                     "console.log(saved('getFavoriteOptions', 'p1'), saved('getShareOptions', 'nobody'));"),
      },
      bundle.path());
  EXPECT_EQ(lines, (std::vector<json>{
                       consoleLine("p1", R"({"title":"Fav"} {"href":"https://a.test/"})"),
                       consoleLine("p1", "null null"),
                   }));
}
}  // namespace
