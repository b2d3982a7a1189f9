// Pages that run script: the bridge, callbacks evaluated in the page, console output.
#include <gtest/gtest.h>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

namespace {
// The script's sync and async reads both print, and the exact list shows that nothing else does.
TEST(HostPageScriptTest, PageScriptCallsPluginsBothWays) {
  TempDir sandbox;
  auto run = runHost(sandbox.path(), {R"x({"page": "p1", "load": "_www/js/storage-demo.js"})x"});
  EXPECT_EQ(run.exitCode, 0);
  // The sync value is back inside the script before any callback exists. The callback's own line
  // comes before the console line it leads to, so the host prints a callback before the page
  // reacts to it.
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           R"x({"page":"p1","console":"sync read: string:hi there"})x",
                           R"x({"page":"p1","callback":"cb1","status":1,"message":{"data":"hi there"},"keepCallback":false})x",
                           R"x({"page":"p1","console":"async read: 1 {\"data\":\"hi there\"}"})x",
                       }));
}

TEST(HostPageScriptTest, ThrownErrorsAndUnknownFeaturesReachThePage) {
  TempDir sandbox;
  auto run = runHost(sandbox.path(), {
                                         R"x({"page": "p1", "eval": "var n = 41;"})x",
                                         R"x({"page": "p1", "eval": "console.log(++n, [1, 'a'])"})x",
                                         R"x({"page": "p1", "eval": "missing()"})x",
                                         R"x({"page": "p1", "eval": "__vexoBridge.exec('Nope', 'x', [])"})x",
                                         R"x({"page": "p2", "eval": "console.log(typeof n)"})x",
                                         R"x({"page": "p1", "load": "_www/none.js"})x",
                                     });
  // Six calls give five lines, as the declaration prints nothing; ++n then turns 41 into 42. An
  // error that the script does not catch ends only that evaluation. p2 has globals of its own, so
  // n is undefined there, and an unreadable script is reported without a page.
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           R"x({"page":"p1","console":"42 [1,\"a\"]"})x",
                           R"x({"page":"p1","exception":"ReferenceError: Can't find variable: missing"})x",
                           R"x({"page":"p1","exception":"Error: unknown feature: Nope"})x",
                           R"x({"page":"p2","console":"undefined"})x",
                           R"x({"error":"cannot read script _www/none.js"})x",
                       }));
}
}  // namespace
