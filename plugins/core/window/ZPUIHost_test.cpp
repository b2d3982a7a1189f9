// Windows through page script run by the app: creating, showing, hiding, closing, queries.
#include <gtest/gtest.h>

#include <array>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {
// The page's helpers: a window action, a query that the page parses as script text.
const char* kHelpers =
    "function act(a, args) { __vexoBridge.exec('UI', a, args); }"
    "function ask(a, args) { return __vexoBridge.execSync('UI', a, args); }";

// Covers the timing of a window's life. The clock moves only at the "advance" steps, so what is
// logged between them shows which animation has ended and which is still running.
TEST(ZPUIHostTest, PageOpensShowsHidesAndClosesAWindow) {
  TempDir sandbox;
  // The show takes 250 ms: after 0.2 s its callback is still due, so "waiting" is logged first,
  // and the next 0.1 s brings it. The hide with three parameters is ignored, leaving one displayed
  // window; the one with two takes 100 ms and is over after 0.11 s. The closed window is still
  // listed right after the call, giving 2, and is gone 0.3 s later, giving 1.
  auto lines = runHostJSON(
      sandbox.path(),
      {
          evalLine("p1", kHelpers),
          evalLine("p1", "act('NWindow', ['w1', ['', {}, 'cbw', null, {id: 'dropped', k: 1}]]);"
                     "__vexoBridge.on('shown', function (r) { console.log('shown', r.status); });"
                     "act('show', ['w1', ['slide-in-right', '250', null, 'shown']]);"
                     "console.log(ask('enumWindow', []));"
                     "console.log(ask('getDisplayWebview', []));"
                     "console.log(ask('isVisible', ['w1']), ask('opener', ['w1']));"),
          {{"advance", 0.2}},
          evalLine("p1", "console.log('waiting')"),
          {{"advance", 0.1}},
          evalLine("p1", "act('hide', ['w1', ['fade-out', 100, {}], 'x']);"),  // three slots: nothing
          {{"advance", 1}},
          evalLine("p1", "console.log(JSON.parse(ask('getDisplayWebview', [])).length);"
                     "act('hide', ['w1', ['fade-out', 100]]);"),
          {{"advance", 0.11}},
          evalLine("p1", "console.log(ask('getDisplayWebview', []), ask('isVisible', ['w1']));"
                     "act('close', ['w1', ['none', 'x']]);"
                     "console.log(JSON.parse(ask('enumWindow', [])).length);"),
          {{"advance", 0.3}},
          evalLine("p1", "console.log(JSON.parse(ask('enumWindow', [])).length, ask('getSelfWindow', ['w1']));"),
      });
  // These are compared as exact text, so key order matters. The id given in the extras is left out
  // and only k survives; the window's own id is reported as uuid.
  const std::string w1 = R"({"extras":{"k":1},"id":null,"uuid":"w1"})";
  const std::string p1 = R"({"extras":{},"id":null,"uuid":"p1"})";
  // The callback line comes before "shown 1" because the delivery is recorded before the page's
  // handler logs.
  EXPECT_EQ(lines, (std::vector<json>{
                       consoleLine("p1", "[" + p1 + "," + w1 + "]"),
                       consoleLine("p1", "[" + w1 + "]"),
                       consoleLine("p1", "true " + p1),
                       consoleLine("p1", "waiting"),
                       {{"page", "p1"}, {"callback", "shown"}, {"status", 1}, {"message", nullptr}, {"keepCallback", false}},
                       consoleLine("p1", "shown 1"),
                       consoleLine("p1", "1"),
                       consoleLine("p1", "[] false"),
                       consoleLine("p1", "2"),
                       consoleLine("p1", "1 null"),
                   }));
}

// Window ids are put into script text that the page evaluates, so a quote, line break or backslash
// that was not escaped would break the eval or change the id. The strict comparison with the
// original id catches both.
TEST(ZPUIHostTest, WindowsArePagesOfTheHostAndIdsComeBackIntact) {
  TempDir sandbox;
  auto lines = runHostJSON(
      sandbox.path(),
      {
          evalLine("p1", kHelpers),
          evalLine("p1", "var id = \"it's\\n\" + 'x\\\\';"  // a quote, a line break and a backslash
                     "act('NWindow', [id, ['', {}]]);"
                     "act('evalJS', [id, ['console.log(\"in the window\")']]);"
                     "var self = eval('(' + ask('getSelfWindow', [id]) + ')');"
                     "console.log(self.uuid === id, self.id, typeof injected);"
                     "console.log(ask('getOption', ['p1']));"),
          evalLine("p1", "console.log(ask('evalJSSync', ['p1', ['1']]));"),  // the page's own thread
          evalLine("p1", "var before = 1; act('clear', ['p1', []]); console.log(typeof before);"),
          evalLine("p1", "console.log(typeof before);"),
      });
  // The first two p1 lines precede the window's script although evalJS was called before them: the
  // script for the other window runs once the calling one is done. Clearing works the same way, so
  // the variable is still a number within that script and undefined in the next.
  EXPECT_EQ(lines, (std::vector<json>{
                       consoleLine("p1", "true (null) undefined"),
                       consoleLine("p1", "(function(){return {};})();"),
                       {{"page", "it's\nx\\"}, {"script", "console.log(\"in the window\")"}},
                       consoleLine("it's\nx\\", "in the window"),
                       consoleLine("p1", "null"),
                       consoleLine("p1", "number"),  // a page that clears itself finishes its script
                       consoleLine("p1", "undefined"),
                   }));
}
}  // namespace

namespace {
TEST(ZPUIHostTest, AWindowPageRunsItsScriptsAndShowsItsPage) {
  TempDir sandbox;
  // The screenshot goes into the temporary directory, so it is removed along with the rest of the
  // sandbox.
  const std::string shot = sandbox.file("screen.png");
  // The second window points to a page that does not exist, which must not keep the first from
  // loading. Only the last part of the URL is logged, so the expected text does not depend on the
  // sandbox's path.
  auto lines = runHostJSON(
      sandbox.path(),
      {
          evalLine("p1", kHelpers),
          evalLine("p1", "act('NWindow', ['w1', ['_www/window.html', {}]]);"
                         "act('NWindow', ['w2', ['_www/missing.html', {}]]);"),
          // The windows load once the creating script is done.
          evalLine("p1", "console.log(ask('getTitle', ['w1']), JSON.parse(ask('getUrl', ['w1'])).split('/').pop());"
                         "act('show', ['w1', ['none', 0]]);"),
          {{"advance", 0.1}},
          {{"snapshot", shot}},
      });
  // Has to stop the test on failure, because the lines are indexed right below.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], consoleLine("w1", "window.html and js/window.js ran"));
  EXPECT_EQ(lines[1], consoleLine("p1", "\"Window\" window.html"));
  // The screen shows the window with its page's background, loaded before it was shown.
  auto decoded = CGImage::decode(readFileBytes(shot).value_or(std::vector<uint8_t>{}), false);
  // An unreadable screenshot becomes an empty byte list, so a missing file also ends here as a
  // failed decode and no frame is touched.
  ASSERT_TRUE(decoded);
  // The pixel is compared as red, green, blue and alpha: an opaque #f0f4ff.
  EXPECT_EQ(decoded->frames.front()->pixelAt(200, 600), (std::array<uint8_t, 4>{0xf0, 0xf4, 0xff, 255}));
}
}  // namespace
