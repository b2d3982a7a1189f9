// Page events through the app: page script listens with the bridge, the host's window lines
// make things happen to windows, and the page hears {"evt", "args"} under the right ids.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {
// The page logs every event it hears as "<callback id> <message>".
const char* kHelpers =
    "function act(a, args) { __vexoBridge.exec('UI', a, args); }"
    "function hear(cb) { __vexoBridge.on(cb, function (r) {"
    "  console.log(cb + ' ' + JSON.stringify(r.message) + (r.keepCallback ? '' : ' (not kept)')); }); }"
    "function listen(id, evt) { act('addEventListener', [id, [evt]]); }"
    "function unlisten(id, evt) { act('removeEventLisenter', [id, [evt]]); }";

// The lines a page wrote, and the host's own answers (window lines, errors).
std::vector<json> pageAndHostLines(const std::vector<json>& lines) {
  std::vector<json> out;
  // A line passes if it holds at least one of the three keys, so an error answer such as {"error":
  // "unknown window: nobody"} is kept although it names no "window" key. Everything else the host
  // writes is dropped. The order stays as written, which the tests rely on because they compare
  // the whole list.
  for (const auto& line : lines)
    if (line.contains("console") || line.contains("window") || line.contains("error")) out.push_back(line);
  return out;
}

// Twenty names are listened to on window w1 and selectchanged on group g1, which together make the
// 21 that the in-process test expects of ZPUI::eventTable(). The host lines then cause the events
// one after another, and the full output is compared, so a missing, extra or reordered event fails
// the test.
TEST(ZPUIEventsHostTest, EveryEventReachesTheListeningPage) {
  TempDir sandbox;
  // The calls are gathered into one string so that they run in the same script as NWindow. The
  // window's first load starts after that script has ended, so its four events already find their
  // listeners; in a later script they could come too late.
  std::string listenAll;
  for (const char* evt : {"close",
                          "loaded",
                          "titleUpdate",
                          "loading",
                          "failed",
                          "show",
                          "hide",
                          "popGesture",
                          "maskClick",
                          "recovery",
                          "slideBounce",
                          "rendered",
                          "resize",
                          "rendering",
                          "progressChanged",
                          "pullToRefresh",
                          "titleNViewSearchInputChanged",
                          "titleNViewSearchInputConfirmed",
                          "titleNViewSearchInputClicked",
                          "titleNViewSearchInputFocusChanged"})
    listenAll += "listen('w1', '" + std::string(evt) + "');";
  // The order of these lines is the order of the expected output. Some depend on earlier ones: w1
  // must exist before a line names it, pull-to-refresh is switched on with support: true before
  // the pull of 200, and close comes last because it ends w1. Each show, hide and close is
  // followed by an advance of 0.1, so its event is out before the next line acts on the window.
  auto lines = pageAndHostLines(runHostJSON(
      sandbox.path(),
      {
          evalLine("p1", kHelpers),
          evalLine("p1", "hear('cbw'); act('NWindow', ['w1', ['', {}, 'cbw']]);" + listenAll),
          // A group's selection: createGroup keeps its callback id in the page's own window.
          evalLine("p1",
               "hear('cbg'); act('createGroup', ['g1', [[['m1', ['', {}]], ['m2', ['', {}]]], {}, 'cbg']]);"
               "listen('g1', 'selectchanged'); act('setSelectIndex', ['g1', [1]]);"),
          {{"window", "g1"}, {"selectchanged", 0}},  // the same through a window line
          {{"window", "w1"}, {"progress", 0.42}},
          {{"window", "w1"}, {"title", nullptr}},
          {{"window", "w1"}, {"title", "Hi"}},
          {{"window", "w1"}, {"navigate", "https://a.test/"}},
          {{"window", "w1"}, {"failed", true}},
          {{"window", "w1"}, {"popGesture", {{"type", "end"}, {"result", true}}}},
          {{"window", "w1"}, {"maskClick", true}},
          {{"window", "w1"}, {"recovery", true}},
          {{"window", "w1"}, {"slideBounce", {{"position", "bottom"}}}},
          {{"window", "w1"}, {"resize", {100, 50}}},
          {{"window", "w1"}, {"searchInput", {{"changed", "a"}}}},
          evalLine("p1", "console.log('typed ' + __vexoBridge.execSync('UI', 'getTitleNViewSearchInputText', ['w1']));"),
          {{"window", "w1"}, {"searchInput", {{"confirmed", "ab"}}}},
          {{"window", "w1"}, {"searchInput", {{"clicked", "ab"}}}},
          {{"window", "w1"}, {"searchInput", {{"focus", false}}}},
          evalLine("p1", "act('setPullToRefresh', ['w1', [{support: true}]]); act('show', ['w1', ['none', 0]]);"),
          {{"advance", 0.1}},
          {{"window", "w1"}, {"pullToRefresh", 200}},
          evalLine("p1", "act('hide', ['w1', ['none', 0]]);"),
          {{"advance", 0.1}},
          evalLine("p1", "act('close', ['w1', ['none', 0]]);"),
          {{"advance", 0.1}},
      }));
  // The record of the window that a popGesture event carries as private_args, beside the fields
  // given in the host line. The comparison is on text, so the keys must stand in the sorted order
  // in which nlohmann::json writes them: extras, id, uuid.
  const std::string record = R"({"extras":{},"id":null,"uuid":"w1"})";
  // The four load events appear twice: once for the first load and once for the navigate line. The
  // "failed" line adds a single event and no load of its own. Values change on the way: progress
  // 0.42 arrives as 42, a null title as an empty string, resize [100, 50] as width 100 and height
  // 50. No line ends in " (not kept)", so each answer left its callback registered. The typed text
  // has quotes because execSync hands back JSON text.
  EXPECT_EQ(lines, (std::vector<json>{
                       // The window's first load, which begins once the creating script is done.
                       consoleLine("p1", R"(cbw {"evt":"loading"})"),
                       consoleLine("p1", R"(cbw {"evt":"rendering"})"),
                       consoleLine("p1", R"(cbw {"evt":"loaded"})"),
                       consoleLine("p1", R"(cbw {"evt":"rendered"})"),
                       consoleLine("p1", R"(cbg {"args":{"selectIndex":1},"evt":"selectchanged"})"),
                       consoleLine("p1", R"(cbg {"args":{"selectIndex":0},"evt":"selectchanged"})"),
                       consoleLine("p1", R"(cbw {"args":{"progress":42},"evt":"progressChanged"})"),
                       consoleLine("p1", R"(cbw {"args":{"title":""},"evt":"titleUpdate"})"),
                       consoleLine("p1", R"(cbw {"args":{"title":"Hi"},"evt":"titleUpdate"})"),
                       consoleLine("p1", R"(cbw {"evt":"loading"})"),
                       consoleLine("p1", R"(cbw {"evt":"rendering"})"),
                       consoleLine("p1", R"(cbw {"evt":"loaded"})"),
                       consoleLine("p1", R"(cbw {"evt":"rendered"})"),
                       consoleLine("p1", R"(cbw {"evt":"failed"})"),
                       consoleLine("p1", R"(cbw {"args":{"private_args":)" + record +
                                         R"(,"result":true,"type":"end"},"evt":"popGesture"})"),
                       consoleLine("p1", R"(cbw {"evt":"maskClick"})"),
                       consoleLine("p1", R"(cbw {"evt":"recovery"})"),
                       consoleLine("p1", R"(cbw {"args":{"position":"bottom"},"evt":"slideBounce"})"),
                       consoleLine("p1", R"(cbw {"args":{"height":50,"width":100},"evt":"resize"})"),
                       consoleLine("p1", R"(cbw {"args":{"text":"a"},"evt":"titleNViewSearchInputChanged"})"),
                       consoleLine("p1", "typed \"a\""),
                       consoleLine("p1", R"(cbw {"args":{"text":"ab"},"evt":"titleNViewSearchInputConfirmed"})"),
                       consoleLine("p1", R"(cbw {"args":{"text":"ab"},"evt":"titleNViewSearchInputClicked"})"),
                       consoleLine("p1", R"(cbw {"args":{"focus":false},"evt":"titleNViewSearchInputFocusChanged"})"),
                       consoleLine("p1", R"(cbw {"evt":"show"})"),
                       consoleLine("p1", R"(cbw {"evt":"pullToRefresh"})"),
                       consoleLine("p1", R"(cbw {"evt":"hide"})"),
                       consoleLine("p1", R"(cbw {"evt":"close"})"),
                   }));
}

// Creating a window must not start its load inside the creating script, or listeners added later
// in that script would miss events. The test covers both orders: w1 has its listeners before
// NWindow is called, w2 gets them after it. Listening to a window id that does not exist yet is
// therefore allowed and takes effect once the window is there.
TEST(ZPUIEventsHostTest, TheCreatingPageHearsTheFirstLoadOfItsWindow) {
  TempDir sandbox;
  // w1 loads a page of the bundle, w2 a page that does not exist, and w3 an empty address. w3 has
  // a listener for "loaded" but no third NWindow element, so there is no callback id to deliver
  // under and it adds no line to the result.
  auto lines = pageAndHostLines(runHostJSON(
      sandbox.path(),
      {
          evalLine("p1", kHelpers),
          // Listening before the window exists, and right after creating it, in the same script.
          evalLine("p1",
                   "hear('cbw'); ['loading', 'rendering', 'loaded', 'rendered'].forEach(function (e) { listen('w1', e); });"
                   "act('NWindow', ['w1', ['_www/window.html', {}, 'cbw']]); console.log('created');"),
          evalLine("p1",
                   "hear('cb2'); act('NWindow', ['w2', ['_www/missing.html', {}, 'cb2']]);"
                   "listen('w2', 'loading'); listen('w2', 'failed');"),
          // A window made without a callback id delivers nothing.
          evalLine("p1", "act('NWindow', ['w3', ['', {}]]); listen('w3', 'loaded');"),
      }));
  // "created" comes first because the script runs to its end before the load begins. The line from
  // w1 is written by the window's own page, and it stands before the events p1 hears about that
  // load. w2 shows just loading and failed because p1 listens to no other event of it, so the
  // missing "rendering" line says nothing about whether that event took place.
  EXPECT_EQ(lines, (std::vector<json>{
                       consoleLine("p1", "created"),
                       consoleLine("w1", "window.html and js/window.js ran"),
                       consoleLine("p1", R"(cbw {"evt":"loading"})"),
                       consoleLine("p1", R"(cbw {"evt":"rendering"})"),
                       consoleLine("p1", R"(cbw {"evt":"loaded"})"),
                       consoleLine("p1", R"(cbw {"evt":"rendered"})"),
                       consoleLine("p1", R"(cb2 {"evt":"loading"})"),
                       consoleLine("p1", R"(cb2 {"evt":"failed"})"),
                   }));
}

// Covers how listeners add up and when the callback id is looked up. Two equal listeners give two
// deliveries per event, while one removal takes both away. A listener for the unknown window
// "other" is accepted without an error line. An event for a window with no callback id is dropped
// silently, whereas a host line that names an unknown window, or gives a value out of range, is
// answered with an error.
TEST(ZPUIEventsHostTest, GroupSelectionAndDuplicateListeners) {
  TempDir sandbox;
  auto lines = pageAndHostLines(runHostJSON(
      sandbox.path(), {
                          evalLine("p1", kHelpers),
                          evalLine("p1",
                               "hear('cbw'); act('NWindow', ['w1', ['', {}, 'cbw']]); listen('w1', 'maskClick');"
                               "listen('w1', 'maskClick'); listen('other', 'maskClick');"),
                          {{"window", "w1"}, {"maskClick", true}},
                          evalLine("p1", "unlisten('w1', 'maskClick'); console.log('removed');"),
                          {{"window", "w1"}, {"maskClick", true}},
                          // A window that holds no callback id for the page: nothing arrives, no error.
                          evalLine("p1", "act('NWindow', ['w2', ['', {}]]); listen('w2', 'maskClick');"),
                          {{"window", "w2"}, {"maskClick", true}},
                          evalLine("p1", "hear('late'); act('setcallbackid', ['w2', ['late']]);"),
                          {{"window", "w2"}, {"maskClick", true}},
                          {{"window", "nobody"}, {"maskClick", true}},
                          {{"window", "w1"}, {"progress", 2}},
                      }));
  // Traced by click: the first on w1 gives two lines, the second none after the removal, the first
  // on w2 none for lack of an id, and the second on w2 one line under "late". That listener was
  // added before the id was set, so the id in force when the event happens decides. The progress
  // of 2 lies outside 0 to 1 and yields an error instead of an event.
  EXPECT_EQ(lines, (std::vector<json>{
                       consoleLine("p1", R"(cbw {"evt":"maskClick"})"),
                       consoleLine("p1", R"(cbw {"evt":"maskClick"})"),
                       consoleLine("p1", "removed"),
                       consoleLine("p1", R"(late {"evt":"maskClick"})"),
                       {{"error", "unknown window: nobody"}},
                       {{"error", "\"progress\" takes a number from 0 to 1"}},
                   }));
}

// Back-key listeners are counted, and the count decides whether the page consumes the key. A load
// replaces the count with the listeners that were waiting for it, and a later load or reload
// starts again without them. Unlike the other events, each removal takes away one listener and not
// all equal ones.
TEST(ZPUIEventsHostTest, BackKeyListenersCountAcrossPageLoads) {
  TempDir sandbox;
  // Builds a host line that presses a key in p1; type 0 is the back key.
  auto key = [](int type) { return json{{"window", "p1"}, {"key", type}}; };
  // Builds the host's reply, which repeats the key line and adds whether the page consumed the
  // key.
  auto answer = [](int type, bool consumed) { return json{{"window", "p1"}, {"key", type}, {"consumed", consumed}}; };
  // The count through the script: the listener added before the load is not counted, so the first
  // press is refused. The load makes the count 1 and the next press is consumed, while type 1 is
  // refused even then. The reload brings the count to 0. Two additions and one removal give 2 - 1
  // = 1, so the key is consumed again, and the last removal gives 0.
  auto lines = pageAndHostLines(runHostJSON(
      sandbox.path(), {
                          evalLine("p1", kHelpers),
                          evalLine("p1", "hear('bk'); act('setcallbackid', ['p1', ['bk']]); listen('p1', 'back');"),
                          key(0),  // added before any load: it waits for the load
                          evalLine("p1", "act('load', ['p1', ['https://a.test/1']]);"),
                          key(0),
                          key(1),  // only the back key
                          evalLine("p1", "act('reload', ['p1', []]);"),
                          key(0),  // the reload forgot the listener
                          evalLine("p1", "listen('p1', 'back'); listen('p1', 'back'); unlisten('p1', 'back');"),
                          key(0),
                          evalLine("p1", "unlisten('p1', 'back');"),
                          key(0),
                      }));
  const std::string back = R"(bk {"args":{"keyCode":"","keyType":"backbutton"},"evt":"back"})";
  // There is one answer for each of the six presses, and one event for each of the two that were
  // consumed. The answer stands before its event because it is decided at once from the count,
  // without waiting for page script.
  EXPECT_EQ(lines, (std::vector<json>{
                       answer(0, false),
                       answer(0, true),  // the event reaches the page on a later turn
                       consoleLine("p1", back),
                       answer(1, false),
                       answer(0, false),
                       answer(0, true),
                       consoleLine("p1", back),
                       answer(0, false),
                   }));
}

// Checks which navigations are held back, who is told, and which resources are redirected. Without
// a mode, a URL that matches is intercepted; with mode "allow", a URL that does not match is. An
// intercepted URL goes to the page as {"url"} and is not loaded, which getUrl confirms by still
// giving the address before it.
TEST(ZPUIEventsHostTest, UrlInterceptionAndResourceRules) {
  TempDir sandbox;
  // The backslashes pass through two string literals: four in C++ become two in the script and one
  // in the expression, so the resource rule reads .*\.png and its dot is literal. w1 has no
  // callback id of its own; 'cbu' belongs to the interception alone. The call for w2 comes before
  // any such window exists and leaves neither an effect nor an error line.
  auto lines = pageAndHostLines(runHostJSON(
      sandbox.path(),
      {
          evalLine("p1", kHelpers),
          evalLine("p1",
               "hear('cbu'); act('NWindow', ['w1', ['', {}]]);"
               "act('overrideUrlLoading', ['w1', [{match: '.*/pay/.*'}, 'cbu']]);"
               "act('overrideUrlLoading', ['w2', [{match: '.*'}, 'none']]);"  // no such window
               "act('overrideResourceRequest', ['w1', [[{match: '.*\\\\.png', redirect: '_www/a.png',"
               " mime: 'image/png'}]]]);"),
          {{"window", "w1"}, {"navigate", "https://shop.test/pay/42"}},
          {{"window", "w1"}, {"navigate", "https://shop.test/cart"}},
          evalLine("p1", "console.log(__vexoBridge.execSync('UI', 'getUrl', ['w1']));"),
          {{"window", "w1"}, {"resource", "https://cdn.test/x.png"}},
          {{"window", "w1"}, {"resource", "https://cdn.test/x.css"}},
          // Without a callback id the options change and the earlier entry stays.
          evalLine("p1", "act('overrideUrlLoading', ['w1', [{mode: 'allow', match: 'https://ok\\\\.test/.*'}]]);"),
          {{"window", "w1"}, {"navigate", "https://shop.test/pay/43"}},
          {{"window", "w1"}, {"navigate", "https://elsewhere.test/"}},
          evalLine("p1", "console.log(__vexoBridge.execSync('UI', 'getUrl', ['w1']));"),
          // A window intercepted without a callback id never answers.
          evalLine("p1", "act('NWindow', ['w3', ['', {}]]); act('overrideUrlLoading', ['w3', [{match: '.*'}]]);"),
          {{"window", "w3"}, {"navigate", "https://any.test/"}},
          evalLine("p1", "console.log(__vexoBridge.execSync('UI', 'getUrl', ['w3']));"),
      }));
  // pay/42 matches and is reported, cart does not match and loads. After the change to "allow"
  // with ok.test, both pay/43 and elsewhere.test fail to match, so they are reported under the
  // 'cbu' kept from the first call and the address stays at cart. A redirect lists mime, encoding
  // and header, with null and {} where the rule gave nothing; a resource without a rule gets just
  // a null redirect. w3 prints "" because its only navigation was held back.
  EXPECT_EQ(lines, (std::vector<json>{
                       consoleLine("p1", R"(cbu {"url":"https://shop.test/pay/42"})"),
                       consoleLine("p1", R"("https://shop.test/cart")"),
                       {{"window", "w1"},
                        {"resource", "https://cdn.test/x.png"},
                        {"redirect", "_www/a.png"},
                        {"mime", "image/png"},
                        {"encoding", nullptr},
                        {"header", json::object()}},
                       {{"window", "w1"}, {"resource", "https://cdn.test/x.css"}, {"redirect", nullptr}},
                       consoleLine("p1", R"(cbu {"url":"https://shop.test/pay/43"})"),
                       consoleLine("p1", R"(cbu {"url":"https://elsewhere.test/"})"),
                       consoleLine("p1", R"("https://shop.test/cart")"),
                       consoleLine("p1", R"("")"),
                   }));
}
}  // namespace
