// The reflection bridge end to end: page script in vexo-app calling native classes.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using nlohmann::json;

namespace {
// Sent as the first input line so that later scripts on p1 can call S. Globals belong to one page,
// so scripts on other pages spell out the bridge call or define S again.
const std::string kHelper =
    R"x({"page": "p1", "eval": "function S(a, args) { return __vexoBridge.execSync('Invocation', a, args); }"})x";

// Building the line through json escapes the script's quotes, so scripts can be written plainly.
std::string evalLine(const std::string& page, const std::string& script) {
  return json{{"page", page}, {"eval", script}}.dump();
}

TEST(ZPInvocationHostTest, PagesReachNativeObjects) {
  TempDir sandbox;
  auto run = runHost(sandbox.path(),
                     {kHelper,
                      evalLine("p1", "console.log(S('__newObject', ['NSMutableArray']))"),
                      evalLine("p2", "console.log(__vexoBridge.execSync('Invocation', '__newObject', ['NSMutableDictionary']))"),
                      evalLine("p1", "console.log(S('invoke', ['NSMutableArray', 'array', []]))"),
                      evalLine("p1",
                               "var i = JSON.parse(S('invoke', ['NSNumber', 'numberWithInt:', [{type: 'number', value: 3.9}]]));"
                               "var d = JSON.parse(S('invoke', ['NSNumber', 'numberWithDouble:', [{type: 'number', value: 3.9}]]));"
                               "console.log(JSON.parse(S('__exec', [i.value, 'doubleValue', []])).value, "
                               "JSON.parse(S('__exec', [d.value, 'doubleValue', []])).value)"),
                      evalLine("p1",
                               "var m = JSON.parse(S('__newObject', ['NSMutableDictionary'])).value;"
                               "S('__exec', [m, 'setObject:forKey:', [{type: 'jsonObject', value: [1, 'two']}, {type: 'string', value: 'k'}]]);"
                               "var v = JSON.parse(S('__exec', [m, 'objectForKey:', [{type: 'string', value: 'k'}]]));"
                               "console.log(v.className, S('__exec', [v.value, 'componentsJoinedByString:', [{type: 'string', value: '+'}]]))")});
  EXPECT_EQ(run.exitCode, 0);
  // Each console text is itself JSON inside a JSON line, hence the doubled escaping. Its keys
  // appear in alphabetical order because nlohmann::json sorts them.
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           R"x({"page":"p1","console":"{\"className\":\"NSMutableArray\",\"type\":\"object\",\"value\":\"native_1\"}"})x",
                           R"x({"page":"p2","console":"{\"className\":\"NSMutableDictionary\",\"type\":\"object\",\"value\":\"native_2\"}"})x",
                           R"x({"page":"p1","console":"{\"className\":\"NSMutableArray\",\"type\":\"object\",\"value\":\"native_3\"}"})x",
                           R"x({"page":"p1","console":"3 3.9"})x",
                           R"x({"page":"p1","console":"NSMutableArray {\"type\":\"basic\",\"value\":\"1+two\"}"})x",
                       }));
}

// Covers the two ways native code calls back into a page: a forwarded protocol method and a block.
// Both implements calls name d1 but give different callbacks, and the forwarded call has to arrive
// at fw, with nothing printed by fw2.
TEST(ZPInvocationHostTest, BlocksAndProtocolsAnswerThePage) {
  TempDir sandbox;
  auto run = runHost(
      sandbox.path(),
      {kHelper,
       evalLine("p1", "__vexoBridge.on('fw', function (r) { console.log('forwarded ' + JSON.stringify(r.message)); });"
                      "__vexoBridge.on('fw2', function (r) { console.log('second callback'); });"
                      "S('implements', ['d1', 'UIAlertViewDelegate', ['alertView:clickedButtonAtIndex:'], 'fw']);"
                      "S('implements', ['d1', 'UIAlertViewDelegate', ['alertViewCancel:'], 'fw2']);"
                      "S('__exec', ['d1', 'alertView:clickedButtonAtIndex:', [{type: 'null'}, {type: 'number', value: 2}]]);"),
       evalLine("p1", "var a = JSON.parse(S('invoke', ['NSMutableArray', 'array', []])).value;"
                      "S('__exec', [a, 'addObject:', [{type: 'string', value: 'x'}]]);"
                      "__vexoBridge.on('each', function (r) { console.log('block ' + JSON.stringify(r.message)); });"
                      "S('__exec', [a, 'enumerateObjectsUsingBlock:', [{type: '@block(@L^B)', value: 'each'}]]);")});
  EXPECT_EQ(run.exitCode, 0);
  std::vector<std::string> console;
  // Only console lines are compared, so any other output of the host does not matter here.
  for (const auto& line : run.lines) {
    auto j = json::parse(line);
    if (j.contains("console")) console.push_back(j["console"]);
  }
  // The null argument arrives as {} and the number as a basic value. In the block's report the
  // string has key native_2, right after the array's native_1: d1 was stored under its own name
  // and used up no number. The stop pointer, "^B" in the encoding, gives no entry.
  EXPECT_EQ(console, (std::vector<std::string>{
                         R"x(forwarded {"arguments":[{},{"type":"basic","value":2}],"method":"alertView:clickedButtonAtIndex:"})x",
                         R"x(block [{"className":"NSString","type":"object","value":"native_2"},{"type":"base","value":0}])x",
                     }));
}

// w, c and o are globals of p1 and live on between input lines, so the later scripts use keys
// obtained before p2 closed. Setting alpha on p2's view alone shows that the two keys name
// different views: 0.5 against 1.0.
TEST(ZPInvocationHostTest, WebviewObjectsLeaveWithTheirPage) {
  TempDir sandbox;
  // p2 runs a script first, so the page is there when p1 asks for it by id.
  auto run = runHost(sandbox.path(),
                     {kHelper, evalLine("p2", "var here = 1;"),
                      evalLine("p1", "var w = JSON.parse(S('getWebviewById', ['p2'])); var o = JSON.parse(S('__newObject', ['NSMutableArray']));"
                                     "var c = JSON.parse(S('currentWebview', []));"
                                     "S('__vexoSetAttribute', [w.value, 'alpha', [{type: 'number', value: 0.5}]]);"
                                     "console.log(w.className, c.className, S('__vexoGetAttribute', [w.value, 'alpha']),"
                                     "  S('__vexoGetAttribute', [c.value, 'alpha']))"),
                      R"x({"close": "p2"})x",
                      evalLine("p1", "console.log(S('__exec', [w.value, 'alpha', []]), S('__exec', [o.value, 'count', []]))"),
                      evalLine("p1", "S('__release', [o.value]); console.log(S('__exec', [o.value, 'count', []]))")});
  // After p2 closes, its view's key answers null while the array made by p1 still counts 0. The
  // array's key goes only with the explicit release, after which it answers null too.
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           R"x({"page":"p1","console":"QLRWebView QLRWebView {\"type\":\"basic\",\"value\":0.5} {\"type\":\"basic\",\"value\":1.0}"})x",
                           R"x({"page":"p1","console":"null {\"type\":\"basic\",\"value\":0}"})x",
                           R"x({"page":"p1","console":"null"})x",
                       }));
}

TEST(ZPInvocationHostTest, AnEmptyPropertyNameSetsThroughSetColon) {
  TempDir sandbox;
  // "set:" is the selector; an object without it answers {}, an unknown key null.
  auto run = runHost(sandbox.path(),
                     {kHelper, evalLine("p1", "var a = JSON.parse(S('__newObject', ['NSMutableArray'])).value;"
                                              "console.log(S('__vexoSetAttribute', [a, '', [{type: 'number', value: 1}]]),"
                                              "  S('__vexoSetAttribute', ['native_none', '', []]))")});
  EXPECT_EQ(run.lines, (std::vector<std::string>{R"x({"page":"p1","console":"{} null"})x"}));
}

// Two inputs that must end in an answer instead of a crash: a call without its argument list, and
// a length far beyond what the data object accepts. The oversized setLength: answers null and
// leaves the length at 0, and the same object then still takes 1000.
TEST(ZPInvocationHostTest, HugeLengthsAndMissingArgumentListsAnswerSafely) {
  TempDir sandbox;
  auto run = runHost(
      sandbox.path(),
      {kHelper,
       // The page line as written: no argument list at all.
       R"x({"page": "p1", "feature": "Invocation", "action": "invoke", "args": ["NSNumber", "numberWithInt:"], "sync": true})x",
       evalLine("p1", "var d = JSON.parse(S('__newObject', ['NSMutableData'])).value;"
                      "console.log(S('__exec', [d, 'setLength:', [{type: 'number', value: 4000000000}]]),"
                      " S('__exec', [d, 'length', []]));"
                      "S('__exec', [d, 'setLength:', [{type: 'number', value: 1000}]]);"
                      "console.log(S('__exec', [d, 'length', []]))")});
  EXPECT_EQ(run.exitCode, 0);
  // Fatal on purpose, since the checks below index run.lines.
  ASSERT_EQ(run.lines.size(), 3u);
  // Parsed twice, because the "sync" field carries the answer as JSON text inside the output line.
  const json number = json::parse(json::parse(run.lines[0])["sync"].get<std::string>());
  EXPECT_EQ(number["className"], "NSNumber");  // made from the zero value
  EXPECT_EQ(run.lines[1], R"x({"page":"p1","console":"null {\"type\":\"basic\",\"value\":0}"})x");
  EXPECT_EQ(run.lines[2], R"x({"page":"p1","console":"{\"type\":\"basic\",\"value\":1000}"})x");
}

// With quickrun on, a page's own address decides whether the bridge answers. p1 and the window
// opened from _www/window.html get their answers, while the window at an http address gets null
// from import and __newObject alike, even though p1 opened it.
TEST(ZPInvocationHostTest, QuickrunAppsServeFilePages) {
  TempDir sandbox;
  TempDir bundle;
  // Works on a copy, so the shared sample bundle is not changed by the new manifest.
  std::filesystem::copy(sampleBundlePath(), bundle.path(), std::filesystem::copy_options::recursive);
  // The temporary stream closes at the end of this statement, so the manifest is completely
  // written before the host starts.
  std::ofstream(bundle.path() + "/app.json") << R"({"id": "VXSample", "name": "Vexo Sample", "quickrun": true})";
  // The new windows have their own globals, so each one needs S defined in its own script.
  const std::string helper = "function S(a, args) { return __vexoBridge.execSync('Invocation', a, args); }";
  // The gate reads each page's own address: a web window keeps no "file:" base of its opener.
  auto run = runHost(sandbox.path(),
                     {kHelper, evalLine("p1", "console.log(S('__inheritList', ['NSMutableArray']))"),
                      evalLine("p1", "__vexoBridge.exec('UI', 'NWindow', ['web', ['http://x/', {}]]);"
                                     "__vexoBridge.exec('UI', 'NWindow', ['local', ['_www/window.html', {}]]);"),
                      evalLine("web", helper + "console.log(S('import', ['NSObject']), S('__newObject', ['NSMutableArray']))"),
                      evalLine("local", helper + "console.log(JSON.parse(S('__newObject', ['NSMutableArray'])).className)")},
                     bundle.path());
  // The first line from local is printed by the window's own page rather than by a script of this
  // test, and its place before the web line is part of the expectation.
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           R"x({"page":"p1","console":"[\"NSMutableArray\",\"NSArray\",\"NSObject\"]"})x",
                           R"x({"page":"local","console":"window.html and js/window.js ran"})x",
                           R"x({"page":"web","console":"null null"})x",
                           R"x({"page":"local","console":"NSMutableArray"})x",
                       }));
}
}  // namespace
