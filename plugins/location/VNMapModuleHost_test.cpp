// The native-page map search module through the app binary: page script on a native-engine
// page calling the module by name, with callbacks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

// The page script starts both searches before either has answered, and the tag given to report
// shows which callback got which answer. With 3 places found, a page size of 2 gives 2 pages and a
// size of 10 gives 1.
TEST(VNMapModuleHost, TwoOverlappingKeywordSearchesEachGetTheirOwnAnswerOnce) {
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), {
      {{"nativePage", "n1"}},
      evalLine("n1", "var m = __vexoNativePage;"
                     "function report(tag) { return function (r, keep) {"
                     "  console.log(JSON.stringify([tag, r.type, r.data.pageNumber, r.data.totalNumber, keep])); }; }"
                     "m.callModule('mapSearch', 'poiKeywordsSearch', {key: '广', offset: 2}, report('first'));"
                     "m.callModule('mapSearch', 'poiKeywordsSearch', {key: '广', offset: 10}, report('second'));"
                     "console.log(JSON.stringify(['provider', m.callModule('mapSearch', 'getProvider')]));"),
  });
  // The provider line comes first although it was asked for last: getProvider returns its value
  // directly, while the searches call back later.
  EXPECT_EQ(consoleJSONOf(lines, "n1"), (std::vector<json>{{"provider", "amap"},
                                                       {"first", "success", 2, 3, false},
                                                       {"second", "success", 1, 3, false}}))
      << json(lines).dump();
}

// Covers two kinds of failure: a known method with an option missing answers through its callback,
// while an unknown method or module name throws into the script.
TEST(VNMapModuleHost, MissingOptionsAndUnknownMethodsAnswerThePage) {
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), {
      {{"nativePage", "n1"}},
      evalLine("n1", "var m = __vexoNativePage;"
                     "m.callModule('mapSearch', 'poiSearchNearBy', {key: 'a'}, function (r) { console.log(JSON.stringify(r)); });"
                     "try { m.callModule('mapSearch', 'fly', {}); } catch (e) { console.log(JSON.stringify(String(e))); }"
                     "try { m.callModule('nothing', 'fly'); } catch (e) { console.log(JSON.stringify(String(e))); }"),
  });
  // The refused search was called first but its line is expected last, so even an immediate
  // refusal reaches the page callback after both exceptions have been caught and logged.
  EXPECT_EQ(consoleJSONOf(lines, "n1"), (std::vector<json>{"Error: no method \"fly\"", "Error: no module \"nothing\"",
                                                       {{"type", "fail"}, {"code", -1}, {"message", "invalid argument"}}}))
      << json(lines).dump();
}
