// Title bar, pull-to-refresh, views, groups and animations through page script run by the app.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {
// Page scripts build windows, views, groups and animations through the bridge, and the host's
// output must match an ordered list of callback records and console lines. Most steps run in page
// p1 and act on other windows by id, while the refresh test also has steps that pull window w1 as
// a user would. The helper below builds the record of a successful answer, with keep telling
// whether the listener stays registered for further answers. Each test evaluates kHelpers first,
// because its later scripts call the functions defined there.
json callback(const std::string& id, const json& message, bool keep) {
  return {{"page", "p1"}, {"callback", id}, {"status", 1}, {"message", message}, {"keepCallback", keep}};
}

// exec returns nothing the scripts use, while execSync gives the answer as text. In find, the
// fourth slot holds the arguments of the named method, with p1 as the calling window and the
// wanted id in an array of its own.
const char* kHelpers =
    "function act(a, args) { __vexoBridge.exec('UI', a, args); }"
    "function ask(a, args) { return __vexoBridge.execSync('UI', a, args); }"
    // The answering actions reach a page through the native pages' synchronous entry.
    "function find(id) { return __vexoBridge.execSync('UI', 'NViewsyncExecMethod',"
    "  [null, null, 'JSWindow_findViewById:', ['p1', [id]]]); }";

// The macro must expand to a string literal, because the folder name is joined to it at compile
// time.
const std::string kBundle = VEXO_WINDOW_TESTDATA "/viewtypes";

// Registering r2 replaces r1, which is never heard although its listener stays in place. Three
// refreshes start: the first begin, the begin after an end, and the pull of 120. The begin during
// a running refresh and the pull of 20 start none.
TEST(ZPUIViewsHostTest, OnlyTheLatestRefreshCallbackHearsEveryRefresh) {
  TempDir sandbox;
  auto lines = runHostJSON(
      sandbox.path(),
      {
          evalLine("p1", kHelpers),
          evalLine("p1", "__vexoBridge.on('r1', function (r) { console.log('r1', r.status); });"
                     "__vexoBridge.on('r2', function (r) { console.log('r2', r.status, r.keepCallback); });"
                     "act('NWindow', ['w1', ['', {}]]);"
                     "act('setPullToRefresh', ['w1', [{support: true}, 'r1']]);"
                     "act('setPullToRefresh', ['w1', [{support: true}, 'r2']]);"
                     "act('beginPullToRefresh', ['w1']);"),
          evalLine("p1", "act('beginPullToRefresh', ['w1']);"),  // still refreshing: nothing
          evalLine("p1", "act('endPullToRefresh', ['w1']); act('beginPullToRefresh', ['w1']);"),
          evalLine("p1", "act('endPullToRefresh', ['w1']);"),
          // The user pulls the page: not far enough, then past the header.
          {{"window", "w1"}, {"pullToRefresh", 20}},
          {{"window", "w1"}, {"pullToRefresh", 120}},
      },
      kBundle);
  // Each refresh gives the callback record, with a null message, and then the line logged by the
  // page. keepCallback is true, so one registration serves all three.
  std::vector<json> expected;
  for (int refresh = 0; refresh < 3; ++refresh) {
    expected.push_back(callback("r2", nullptr, true));
    expected.push_back(consoleLine("p1", "r2 1 true"));
  }
  EXPECT_EQ(lines, expected);
}

// The box view is made and found with its options, but the controller view is not, so find gives
// null for v2. A window can be found the same way and answers without an identity. Appending v1
// does not add it to the list from getSubNViews, which stays empty.
TEST(ZPUIViewsHostTest, ViewsOfTheFeatureListAreMadeFoundAndPlaced) {
  TempDir sandbox;
  auto lines = runHostJSON(
      sandbox.path(),
      {
          evalLine("p1", kHelpers),
          evalLine("p1", "act('NWindow', ['w1', ['', {top: '10px'}]]);"
                     "act('createView', [null, ['box', 'v1', {id: 'banner', height: 40}, 'vcb']]);"
                     "act('createView', [null, ['controller', 'v2', {}]]);"
                     "console.log(find('v1'));"
                     "console.log(find('v2'), find('w1'));"
                     "act('append', ['w1', ['view', 'v1']]);"
                     "act('setTitleNViewSearchInputText', ['w1', ['hello']]);"
                     "console.log(ask('getTitleNViewSearchInputText', ['w1']), ask('getSubNViews', ['w1']));"),
      },
      kBundle);
  EXPECT_EQ(lines, (std::vector<json>{
                       consoleLine("p1", R"({"identity":"box","option":{"height":40,"id":"banner"},"uuid":"v1"})"),
                       consoleLine("p1", R"(null {"option":{"top":"10px"},"uuid":"w1"})"),
                       consoleLine("p1", R"("hello" [])"),
                   }));
}

// The view is made by the NativeObj feature and placed in the window by its uuid, nv1, while bar
// is only the id shown in the listing. Appending an unknown uuid adds nothing, and removing nv1
// empties the list.
TEST(ZPUIViewsHostTest, ANativeViewOfAnotherFeatureIsPlacedAndListed) {
  TempDir sandbox;
  auto lines = runHostJSON(
      sandbox.path(),
      {
          evalLine("p1", kHelpers),
          evalLine("p1", "act('NWindow', ['w1', ['', {}]]);"
                     "__vexoBridge.exec('NativeObj', 'View', ['bar', 'nv1', {top: '0px', height: '40px'}]);"
                     "act('appendNativeView', ['w1', ['NativeObj', 'nv1']]);"
                     "act('appendNativeView', ['w1', ['NativeObj', 'nobody']]);"
                     "console.log(ask('getSubNViews', ['w1']));"
                     "act('remove', ['w1', ['nv1']]);"
                     "console.log(ask('getSubNViews', ['w1']));"),
      },
      kBundle);
  EXPECT_EQ(lines, (std::vector<json>{
                       consoleLine("p1", R"([{"extras":{},"id":"bar","uuid":"nv1"}])"),
                       consoleLine("p1", "[]"),
                   }));
}

// The answer comes only when the clock has moved past the animation, so "started" is logged first.
// The second call has the number 7 where a callback id belongs and leaves no record.
TEST(ZPUIViewsHostTest, AnimationAnswersKeptWhenItEnds) {
  TempDir sandbox;
  auto lines = runHostJSON(
      sandbox.path(),
      {
          evalLine("p1", kHelpers),
          evalLine("p1", "__vexoBridge.on('acb', function (r) { console.log('animated', JSON.stringify(r.message)); });"
                     "act('NWindow', ['w1', ['', {}]]);"
                     "act('startAnimation', [null, [{view: 'w1', styles: {fromLeft: '100%', toLeft: '0%'}, action: 'show'},"
                     "  null, null, 'acb']]);"
                     "act('startAnimation', [null, [{view: 'w1'}, null, null, 7]]);"
                     "console.log('started');"),
          {{"advance", 0.3}},
      },
      kBundle);
  // Used both as the expected record and, through dump(), as the logged text, so the two cannot
  // drift apart.
  const json message = {{"id", "w1"}, {"target", {{"uuid", "w1"}}}};
  EXPECT_EQ(lines, (std::vector<json>{
                       consoleLine("p1", "started"),
                       callback("acb", message, true),
                       consoleLine("p1", "animated " + message.dump()),
                   }));
}

// Both members exist as windows at once, which with p1 makes 3, but neither has a page yet.
// Appending the group loads the selected member m1, and m2 loads only when index 1 is selected.
// The index -1 set before that does not keep m1 from being the one loaded.
TEST(ZPUIViewsHostTest, GroupMembersAreMadeWithoutLoading) {
  TempDir sandbox;
  auto lines = runHostJSON(
      sandbox.path(),
      {
          evalLine("p1", kHelpers),
          evalLine("p1", "act('createGroup', ['g1', [[['m1', ['www/a.js', {}]], ['m2', ['www/b.js', {}]]], {}, 'gcb']]);"
                     "console.log(ask('getUrl', ['m1']), JSON.parse(ask('enumWindow', [])).length);"
                     "act('setSelectIndex', ['g1', [-1]]);"
                     "act('append', ['p1', ['WebviewGroup', 'g1']]);"
                     "console.log(ask('getUrl', ['m1']) !== '\"\"', ask('getUrl', ['m2']));"
                     "act('setSelectIndex', ['g1', [1]]);"
                     "console.log(ask('getUrl', ['m2']) !== '\"\"');"),
      },
      kBundle);
  // An unloaded member's address prints as a pair of quotes because the answer is JSON text, which
  // is also why the script compares with quotes inside its string.
  EXPECT_EQ(lines, (std::vector<json>{
                       consoleLine("p1", "\"\" 3"),
                       consoleLine("p1", "true \"\""),
                       consoleLine("p1", "true"),
                   }));
}
}  // namespace
