// Safe area by orientation and device, the rendered-content check, saved options, style
// sheets and preload scripts, and messages and module calls to native-engine pages.
#include "plugins/core/window/ZPUI.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/core/engine/QLRWebView.h"
#include "platform/device/Device.h"
#include "platform/foundation/FileUtil.h"
#include "platform/pageengine/NativePageEngine.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/HostRunner.h"
#include "plugins/core/window/WindowPluginFixture.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"

using json = nlohmann::json;

namespace {
// Calls the window plugin's methods directly and checks what they return, what they answer later
// and what they change in the window. Synchronous methods give JSON text at once; the others leave
// answers in a queue that is read after runUntilIdle. Cases mostly work on a window w1 made by
// shown(), with the device profile, orientation and status bar set through process-wide objects
// that TearDown puts back. The derived native page fixture adds pages that record messages and
// answer module calls, so that routing by view name can be followed from sender to receiver.
class ZPUIServicesTest : public WindowPluginFixture {
 protected:
  void SetUp() override {
    WindowPluginFixture::SetUp();
    startWindows();
  }
  // The native page engine, the application object and the current device outlive a test. Without
  // these resets a landscape orientation, a hidden status bar or a tablet profile would carry over
  // into the next test's insets.
  void TearDown() override {
    PluginEngineFixture::TearDown();
    NativePageEngine::shared().TEST_reset();
    UIApplication::sharedApplication()->setStatusBarOrientation(1);
    UIApplication::sharedApplication()->setStatusBarHidden(false);
    Device::current().reset();
  }
  // A window on screen, its web view filling it.
  std::shared_ptr<QLRCoreAppFrame> shown(const std::string& id) {
    // The window has to exist before frameWithId can find it. Both frames are then set by hand,
    // since the insets depend on where the web view lies in the window: the view takes the
    // screen's bounds, and the web view takes the view's own bounds, with the view's coordinates
    // as its origin.
    ui->JSWindow_NWindow(json::array({id, json::array({"", json::object()})}));
    auto frame = app()->frameWithId(id);
    app()->appWindow().showFrame(frame);
    frame->view()->setFrame(UIScreen::mainScreen().bounds());  // the screen of the case at hand
    frame->webEngine().webview()->setFrame(frame->view()->bounds());
    return frame;
  }
  // Dereferences the result without a check, so it is meant for calls that do answer; an unknown
  // window does too, with zero content insets.
  json safeArea(const std::string& id) { return json::parse(*ui->JSWindow_Sync_getSafeAreaInsets(json::array({id}))); }
  // Lets pending work finish first, because answers arrive on a later turn. With no answer at all
  // it returns a null JSON value, which fails a comparison instead of reading past an empty list.
  json lastAnswer() {
    runUntilIdle();
    return answers().empty() ? json() : json::parse(answers().back().resultJSON);
  }
  // Writes the text where the app resolves the _doc/ path and returns the page-side path, so
  // callers pass the plugin the same kind of path a page would use.
  std::string writeDoc(const std::string& name, const std::string& text) {
    auto path = JLPathUtil::h5Path2SysPath("_doc/" + name, "", *app());
    EXPECT_TRUE(path && writeFileAtomically(*path, text));
    return "_doc/" + name;
  }
};

// Takes the four content insets first and then the four device insets, each in the order top,
// left, bottom, right.
json insets(double t, double l, double b, double r, double dt, double dl, double db, double dr) {
  return {{"top", t}, {"left", l}, {"bottom", b}, {"right", r},
          {"deviceTop", dt}, {"deviceLeft", dl}, {"deviceBottom", db}, {"deviceRight", dr}};
}

// The content insets tell how much of the web view the bars cover, while the device insets ignore
// where the web view lies. A web view at y 64 and 603 high ends at 667, the foot of the screen,
// but starts below the 20 point status bar, so its top is 0 while deviceTop stays 20.
TEST_F(ZPUIServicesTest, SafeAreaFollowsOrientationDeviceAndWebFrame) {
  struct Case {
    const char* name;
    DeviceProfile profile;
    int64_t orientation;
    bool titleUnderStatusBar;
    std::optional<CGRect> webFrame;  // in the window; none: the whole window
    json answer;
  };
  // The same devices with an older system version: the notched phone then loses its 47 and 34
  // point insets and is treated like one with a plain 20 point status bar.
  auto tablet10 = DeviceProfile::tablet();
  tablet10.systemVersion = "10.3";
  auto phone10 = DeviceProfile::phone();
  phone10.systemVersion = "10.3";
  // A tablet that does not answer the idiom query gets no top inset in landscape even with the
  // title under the bar, where the ordinary tablet gets 24. Its bottom inset of 20 remains.
  auto mutePad = DeviceProfile::tablet();  // does not answer the idiom query
  mutePad.answersIdiomQuery = false;
  // The tablet rows differ in one condition at a time: title under the bar gives a top of 24,
  // without it 0, and before system 11 a top of 20 with no bottom inset. Orientation 0 gives zeros
  // throughout, even on a notched phone.
  const Case cases[] = {
      {"portrait, no notch, full screen", DeviceProfile::phoneWithoutNotch(), 1, false, {},
       insets(20, 0, 0, 0, 20, 0, 0, 0)},
      {"portrait, no notch, below a title bar", DeviceProfile::phoneWithoutNotch(), 1, false,
       CGRectMake(0, 64, 375, 603), insets(0, 0, 0, 0, 20, 0, 0, 0)},
      {"portrait, notch", DeviceProfile::phone(), 1, false, {}, insets(47, 0, 34, 0, 47, 0, 34, 0)},
      {"upside down, notch, before system 11", phone10, 2, false, {}, insets(20, 0, 0, 0, 20, 0, 0, 0)},
      {"landscape, notch", DeviceProfile::phone(), 3, false, {}, insets(0, 47, 21, 47, 0, 47, 21, 47)},
      {"landscape, no notch", DeviceProfile::phoneWithoutNotch(), 4, false, {}, insets(0, 0, 0, 0, 0, 0, 0, 0)},
      {"landscape, notch, before system 11", phone10, 3, false, {}, insets(0, 0, 0, 0, 0, 0, 0, 0)},
      {"landscape pad, title under the bar", DeviceProfile::tablet(), 3, true, {},
       insets(24, 0, 20, 0, 24, 0, 20, 0)},
      {"landscape pad", DeviceProfile::tablet(), 3, false, {}, insets(0, 0, 20, 0, 0, 0, 20, 0)},
      {"landscape pad without an idiom, title under the bar", mutePad, 3, true, {}, insets(0, 0, 20, 0, 0, 0, 20, 0)},
      {"landscape pad before system 11, title under the bar", tablet10, 4, true, {},
       insets(20, 0, 0, 0, 20, 0, 0, 0)},
      {"no orientation", DeviceProfile::phone(), 0, false, {}, insets(0, 0, 0, 0, 0, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Profile and orientation come before shown(), which sizes the window from the screen of that
    // moment.
    Device::current().setProfile(c.profile);
    UIApplication::sharedApplication()->setStatusBarOrientation(c.orientation);
    // The flag is set on p1 while the insets are asked for w1, so the answer for one window
    // follows the title bar setting of another.
    app()->frameWithId("p1")->setIsTitleNViewAppendStatusbarHeight(c.titleUnderStatusBar);
    auto w = shown("w1");
    // Has to follow shown(), which would otherwise stretch the web view over the whole window
    // again.
    if (c.webFrame) w->webEngine().webview()->setFrame(*c.webFrame);
    EXPECT_EQ(safeArea("w1"), c.answer);
  }
}

// With no window there is no web view to compare with the bars, so the content insets are zero,
// but the device insets still follow the profile: 47 and 34 with a notch, 20 and 0 without.
TEST_F(ZPUIServicesTest, AnUnknownWindowHasNoContentInsets) {
  Device::current().setProfile(DeviceProfile::phone());
  EXPECT_EQ(safeArea("nobody"), insets(0, 0, 0, 0, 47, 0, 34, 0));
  Device::current().setProfile(DeviceProfile::phoneWithoutNotch());
  EXPECT_EQ(safeArea("nobody"), insets(0, 0, 0, 0, 20, 0, 0, 0));
  // Numbers are single-precision, as the platform answers them.
  EXPECT_EQ(*ui->JSWindow_Sync_getSafeAreaInsets(json::array({"nobody"})),
            R"({"bottom":0.0,"deviceBottom":0.0,"deviceLeft":0.0,"deviceRight":0.0,"deviceTop":20.0,"left":0.0,"right":0.0,"top":0.0})");
}

// The three getMetrics calls must leave exactly one answer, from the known window with a proper
// parameter array. The height of 400.5 shows that fractions are kept and not rounded to whole
// points.
TEST_F(ZPUIServicesTest, MetricsFullScreenAndTouches) {
  auto w = shown("w1");
  w->view()->setFrame(CGRectMake(10, 20, 300, 400.5));
  ui->JSWindow_getMetrics(json::array({"w1", json::array({"m"})}));
  ui->JSWindow_getMetrics(json::array({"nobody", json::array({"m"})}));  // nothing
  ui->JSWindow_getMetrics(json::array({"w1", "m"}));                    // no parameter array: nothing
  runUntilIdle();
  // An assertion that ends the test, because the next check reads the first answer by index.
  ASSERT_EQ(answers().size(), 1u);
  EXPECT_EQ(json::parse(answers()[0].resultJSON),
            json({{"status", 1}, {"message", {{"left", 10}, {"top", 20}, {"width", 300}, {"height", 400.5}}},
                  {"keepCallback", false}}));
  // Full screen here means a hidden status bar, not the size of a window, so the call needs no
  // arguments.
  EXPECT_EQ(ui->JSWindow_Sync_isFullScreen(json()), "false");
  UIApplication::sharedApplication()->setStatusBarHidden(true);
  EXPECT_EQ(ui->JSWindow_Sync_isFullScreen(json()), "true");
  // The returned text is "false" for a known window as well as an unknown one. The effect has to
  // be read from the window itself, whose needsTouchEvents() is true after the call.
  EXPECT_EQ(ui->JSWindow_Sync_needTouchEvent(json::array({"w1"})), "false");
  EXPECT_TRUE(w->needsTouchEvents());
  EXPECT_EQ(ui->JSWindow_Sync_needTouchEvent(json::array({"nobody"})), "false");
}

// The check looks at a chosen part of what the web view shows and reports whether something other
// than the blank page is there. One mark near the lower edge is enough to tell the parts from each
// other.
TEST_F(ZPUIServicesTest, RenderedContentLooksAtWhatThePageShows) {
  auto w = shown("w1");
  // Null options are left out of the parameters altogether, so that case covers a call with only
  // the window id and the callback id.
  auto check = [&](const json& options) {
    json params = json::array({"w1", "cb"});
    if (!options.is_null()) params.push_back(options);
    ui->JSWindow_checkRenderedContent(json::array({nullptr, params}));
    return lastAnswer();
  };
  auto rendered = [](bool value) {
    return json({{"status", 1}, {"message", {{"rendered", value}}}, {"keepCallback", false}});
  };
  EXPECT_EQ(check(nullptr), rendered(false));  // a blank page is white
  // Something drawn in the lower part of the page only.
  auto web = w->webEngine().webview();
  // The mark takes the lowest 40 points, so in a web view 667 high it would run from 627 to 667.
  // That is inside the bottom part and the whole page, but outside the top and center parts.
  auto mark = std::make_shared<UIView>(CGRectMake(0, web->bounds().size.height - 40, 100, 40));
  mark->setBackgroundColor(UIColor::blackColor());
  web->addSubview(mark);
  struct Case {
    json options;
    bool rendered;
  };
  // An unrecognized type and an option that is no dictionary both count as the whole page, so they
  // find the mark just as the call without options does.
  const Case cases[] = {
      {nullptr, true},                        // type 3: the whole page
      {{{"type", "top"}}, false},
      {{{"type", "center"}}, false},
      {{{"type", "bottom"}}, true},
      {{{"type", "middle"}}, true},           // not in the map: type 3
      {"top", true},                          // no dictionary: type 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.dump());
    EXPECT_EQ(check(c.options), rendered(c.rendered));
  }
  // With the mark gone the page is blank again, so the final true can only come from the
  // background color, which fills the top part as well.
  mark->removeFromSuperview();
  ui->JSWindow_setCssText(json::array({"w1", json::array({"body { background: #336699 }"})}));
  EXPECT_EQ(check(json{{"type", "top"}}), rendered(true));
}

// Content counts when it would leave something visible: text, or a background other than white. An
// empty body and data of a binary type count as nothing shown.
TEST_F(ZPUIServicesTest, LoadedContentIsWhatThePageShows) {
  auto w = shown("w1");
  // The lambda returns by value, so the JSON found inside the temporary answer is copied out
  // before that answer is destroyed.
  auto check = [&] {
    ui->JSWindow_checkRenderedContent(json::array({nullptr, json::array({"w1", "cb"})}));
    return lastAnswer()["message"]["rendered"];
  };
  struct Case {
    json data;  // loadData's parameters
    bool rendered;
  };
  const Case cases[] = {
      {json::array({"<html><body></body></html>"}), false},
      {json::array({"<p>Hello</p>"}), true},
      {json::array({"<style>body { background: black }</style>"}), true},
      {json::array({"plain text", {{"mimeType", "text/plain"}}}), true},
      {json::array({"\x01\x02", {{"mimeType", "application/octet-stream"}}}), false},
  };
  // All cases load into the same window one after another, so a false after a true also shows that
  // new data replaces the old content.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data.dump());
    ui->JSWindow_loadData(json::array({"w1", c.data}));
    EXPECT_EQ(check(), c.rendered);
  }
  // Puts visible text back first, since the last case ended with nothing shown; otherwise the
  // false after loadPage would prove nothing.
  ui->JSWindow_loadData(json::array({"w1", json::array({"<p>Hello</p>"})}));
  w->loadPage("https://a.test/next.html", std::nullopt, std::nullopt);  // the next page shows nothing yet
  EXPECT_EQ(check(), false);
}

// An unknown window is reported as an error, status 2 with code -99, but only to a caller that
// gave a callback id. Without one there is nobody to tell, and the call stays silent.
TEST_F(ZPUIServicesTest, RenderedContentOfAMissingWindowIsError99) {
  ui->JSWindow_checkRenderedContent(json::array({"p1", json::array({"nobody", "cb"})}));
  auto answer = lastAnswer();
  EXPECT_EQ(answer["status"], 2);
  EXPECT_EQ(answer["message"]["code"], -99);
  EXPECT_TRUE(answer["message"]["message"].is_string());
  // Drops the first answer so that the empty list at the end speaks for the second call alone.
  clearAnswers();
  ui->JSWindow_checkRenderedContent(json::array({"p1", json::array({"nobody"})}));  // no callback id
  runUntilIdle();
  EXPECT_TRUE(answers().empty());
}

// Options are kept only once the manifest says quickrun, and the getters answer "null" whenever
// there is nothing to give: nothing kept, options cleared, an unknown window or an id that is no
// string.
TEST_F(ZPUIServicesTest, SavedOptionsOnlyInAQuickrunApp) {
  shown("w1");
  // Puts the parameters in the second slot behind the window id, as a page's call does. Any action
  // other than "fav" sets the share options.
  auto set = [&](const char* action, json params) {
    json args = json::array({"w1", params});
    if (std::string(action) == "fav") ui->JSWindow_setFavoriteOptions(args);
    else ui->JSWindow_setShareOptions(args);
  };
  auto fav = [&] { return *ui->JSWindow_getFavoriteOptions(json::array({"w1"})); };
  auto share = [&] { return *ui->JSWindow_getShareOptions(json::array({"w1"})); };
  set("fav", json::array({{{"title", "t"}}}));
  EXPECT_EQ(fav(), "null");  // not a quickrun app: nothing kept
  // Changes the running app, so the same window that ignored the options a moment ago now keeps
  // them; what was set earlier does not reappear and has to be set again.
  app()->applyManifest({{"quickrun", true}});
  set("fav", json::array({{{"title", "t"}}}));
  set("share", json::array({{{"href", "h"}}}));
  EXPECT_EQ(fav(), R"({"title":"t"})");
  EXPECT_EQ(share(), R"({"href":"h"})");
  set("fav", json::array({"no dictionary"}));  // clears
  set("share", json::array());
  EXPECT_EQ(fav(), "null");
  EXPECT_EQ(share(), "null");
  EXPECT_EQ(ui->JSWindow_getFavoriteOptions(json::array({"nobody"})), "null");
  EXPECT_EQ(ui->JSWindow_getFavoriteOptions(json::array({1})), "null");
  // A native page reads them through the synchronous entry for native pages.
  set("fav", json::array({{{"k", 1}}}));
  // The third slot names the method with its colon and the fourth holds that method's own
  // arguments. The result matches what a direct call to the getter would give.
  EXPECT_EQ(ui->NViewsyncExecMethod(ZPMethod{json::array({"UI", "", "JSWindow_getFavoriteOptions:", json::array({"w1"})}), "p1"}),
            R"({"k":1})");
}

// The file sheet and the text sheet are held apart: blue text covers the red file, and emptying
// the text brings red back. Preload scripts form a list that runs in order ahead of the page's
// script.
TEST_F(ZPUIServicesTest, StyleSheetsPreloadScriptsAndSoftKeyboardReachTheWindow) {
  auto w = shown("w1");
  auto web = std::dynamic_pointer_cast<QLRWebView>(w->webEngine().webview());
  // The cast gives null if the web view is of another class, and the lines below use the pointer
  // without checking it.
  ASSERT_TRUE(web);
  const auto css = writeDoc("a.css", "html { background-color: rgb(255, 0, 0) }");
  ui->JSWindow_setCssFile(json::array({"w1", json::array({css})}));
  EXPECT_EQ(web->pageBackground(), UIColor::redColor());
  ui->JSWindow_setCssText(json::array({"w1", json::array({"body { background: blue }"})}));
  EXPECT_EQ(web->pageBackground(), UIColor::blueColor());  // the page's text wins over the file
  // An unreadable file and a value that is no string are both ignored, so the style text set
  // before them stays in force.
  ui->JSWindow_setCssFile(json::array({"w1", json::array({"_doc/missing.css"})}));
  ui->JSWindow_setCssText(json::array({"w1", json::array({42})}));
  EXPECT_EQ(w->cssText(), "body { background: blue }");
  ui->JSWindow_setCssText(json::array({"w1", json::array({""})}));
  EXPECT_EQ(web->pageBackground(), UIColor::redColor());

  // The scripts depend on each other: only one.js declares the array and the others push to it.
  // Running them in another order could not give "one,two,page".
  const auto one = writeDoc("one.js", "var order = ['one'];");
  const auto two = writeDoc("two.js", "order.push('two');");
  const auto page = writeDoc("page.js", "order.push('page');");
  ui->JSWindow_appendPreloadJsFile(json::array({"w1", json::array({one})}));
  ui->JSWindow_appendPreloadJsFile(json::array({"w1", json::array({two})}));
  w->loadPage(page, std::nullopt, std::nullopt);
  EXPECT_EQ(w->webEngine().evaluate("order.join()").value, "one,two,page");
  // Setting replaces the list where appending extends it, so the two earlier entries become a
  // single one.
  ui->JSWindow_setPreloadJsFile(json::array({"w1", json::array({two})}));
  EXPECT_EQ(w->preloadJsFiles().size(), 1u);
  // Files outside the app's folders are not read for a page.
  const std::string outside = sandbox.path() + "/outside.js";
  ASSERT_TRUE(writeFileAtomically(outside, "var leaked = 1;"));
  ASSERT_TRUE(writeFileAtomically(sandbox.path() + "/outside.css", "body { background: red }"));
  ui->JSWindow_setPreloadJsFile(json::array({"w1", json::array({outside})}));
  // Begins like a document path but climbs out of the app's folders. It is refused after its steps
  // upward are resolved, and the list keeps its single entry.
  ui->JSWindow_appendPreloadJsFile(json::array({"w1", json::array({"_doc/../../../outside.js"})}));
  EXPECT_EQ(w->preloadJsFiles().size(), 1u);
  ui->JSWindow_setCssFile(json::array({"w1", json::array({sandbox.path() + "/outside.css"})}));
  EXPECT_EQ(web->pageBackground(), UIColor::redColor());  // the sheet read before

  // The second call carries a string instead of a dictionary and leaves the stored mode as it was.
  ui->JSWindow_setSoftinputTemporary(json::array({"w1", json::array({{{"mode", "adjustPan"}}})}));
  ui->JSWindow_setSoftinputTemporary(json::array({"w1", json::array({"adjustResize"})}));  // no dictionary
  EXPECT_EQ(w->softinputTemporary(), json({{"mode", "adjustPan"}}));
}

// Native-engine pages that record what reaches them and answer module calls.
class ZPUINativePagesTest : public ZPUIServicesTest {
 protected:
  // Opens a frame, names it and loads its native page before installing the handlers, because they
  // are set on an object of that page. A call whose data has echo set gets the whole payload back,
  // which lets a test see the target and origin; otherwise it gets only data.value.
  std::shared_ptr<QLRCoreAppFrame> nativePage(const std::string& id, const std::optional<std::string>& name) {
    auto frame = app()->openFrame(id);
    frame->setViewName(name);
    frame->loadNativePage();
    frame->webEngine().evaluate(
        "var got = [];"
        "__vexoNativePage.onmessage = function (data, origin) { got.push([data, origin]); };"
        "__vexoNativePage.onmodulecall = function (p) { return p.data.echo ? p : p.data.value; };");
    return frame;
  }
  // Messages are delivered on a later turn, so pending work is run before the recorded list of
  // data and origin pairs is read.
  json got(const std::shared_ptr<QLRCoreAppFrame>& frame) {
    runUntilIdle();
    return *frame->webEngine().evaluate("got").value;
  }
};

// A module's result comes back as JSON text that must keep its kind: 7 stays a whole number, 3.5 a
// fraction and true a boolean rather than 1. Values on both sides of the 32-bit limit guard
// against narrowing.
TEST_F(ZPUINativePagesTest, ModuleResultsKeepTheirKind) {
  auto n1 = nativePage("n1", "nview");
  struct Case {
    const char* value;  // script
    const char* answer;
  };
  const Case cases[] = {
      {"3.5", "3.5"},
      {"7", "7"},
      {"true", "true"},
      {"false", "false"},
      {"1700000000000", "1700000000000"},  // a millisecond time, past 32 bits
      {"-2147483648", "-2147483648"},
      {"-3000000000", "-3000000000"},
      {"'text'", "\"text\""},
      {"[1, 'a']", "[1,\"a\"]"},
      {"({k: 1})", "{\"k\":1}"},
      {"null", "null"},
      {"undefined", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The parentheses make the script read the braces as an object and not as a block. A value of
    // undefined has no place in JSON, so the handler finds no value and the answer is "null".
    auto data = n1->webEngine().evaluate(std::string("({value: ") + c.value + "})").value.value_or(json::object());
    EXPECT_EQ(ui->JSWindow_Sync___callNativeModuleSync(json::array({"p1", json::array({data, "nview"})})), c.answer);
  }
  // Numbers no JSON text can carry are doubles too.
  const Case unwritable[] = {{"0 / 0", "NaN"}, {"-1 / 0", "-Infinity"}, {"1e300", "1e+300"}};
  for (const auto& c : unwritable) {
    SCOPED_TRACE(c.value);
    // NaN and infinities cannot travel inside the JSON payload, so the handler is replaced by one
    // that produces the number itself and the data sent is null.
    n1->webEngine().evaluate(std::string("__vexoNativePage.onmodulecall = function () { return ") + c.value + "; };");
    EXPECT_EQ(ui->JSWindow_Sync___callNativeModuleSync(json::array({"p1", json::array({nullptr, "nview"})})), c.answer);
  }
}

// A view name selects the target, and with no name or an empty one the call stays in the caller's
// window. When the chosen window holds no native page, or the data slot is absent, the answer is
// "null".
TEST_F(ZPUINativePagesTest, ModuleCallsFindTheirPage) {
  auto n1 = nativePage("n1", "nview");
  // Gives the caller a name because originId carries the view name, not the page id; that is why
  // "caller" is expected and not "p1".
  app()->frameWithId("p1")->setViewName("caller");
  const json echo = {{"echo", true}};
  // Named: the payload carries the target's instance and the caller's name.
  EXPECT_EQ(json::parse(*ui->JSWindow_Sync___callNativeModuleSync(json::array({"p1", json::array({echo, "nview"})}))),
            json({{"targetId", *n1->weexInstanceId()}, {"data", echo}, {"originId", "caller"}}));
  // No name: the own window, which is no native page; an unknown name: the main page, neither.
  EXPECT_EQ(ui->JSWindow_Sync___callNativeModuleSync(json::array({"p1", json::array({echo})})), "null");
  EXPECT_EQ(ui->JSWindow_Sync___callNativeModuleSync(json::array({"p1", json::array({echo, "nobody"})})), "null");
  EXPECT_EQ(ui->JSWindow_Sync___callNativeModuleSync(json::array({"p1"})), "null");  // one slot
  // The native page calling without a name reaches itself, a caller without a name sends "".
  auto own = plugin("n1");
  EXPECT_EQ(json::parse(*own->JSWindow_Sync___callNativeModuleSync(json::array({"n1", json::array({echo, ""})})))["originId"],
            "nview");
  // Removes the name while the page stays open, so the same call that sent "nview" now sends an
  // empty originId.
  n1->setViewName(std::nullopt);
  EXPECT_EQ(json::parse(*own->JSWindow_Sync___callNativeModuleSync(json::array({"n1", json::array({echo})})))["originId"], "");
}

// The receiver is the window with the given view name, the sender's own window when no name is
// given, or the main page when the name is unknown. The origin is the sender's page id, unlike
// module calls, which send the view name.
TEST_F(ZPUINativePagesTest, MessagesGoToTheNamedWindowTheOwnWindowOrTheMainPage) {
  auto mainPage = app()->frameWithId("p1");
  // The main page must be a native page here too, or the message that falls back to it would have
  // nowhere to be recorded.
  mainPage->loadNativePage();
  mainPage->webEngine().evaluate("var got = []; __vexoNativePage.onmessage = function (d, o) { got.push([d, o]); };");
  auto n1 = nativePage("n1", "nview");
  // This plugin belongs to page n1, so its messages leave with n1 as sender, while those sent
  // through ui come from p1.
  auto own = plugin("n1");
  ui->JSWindow_postMessageToZeliNView(json::array({"p1", json::array({{{"a", 1}}, "nview"})}));
  own->JSWindow_postMessageToZeliNView(json::array({"n1", json::array({"to myself"})}));
  own->JSWindow_postMessageToZeliNView(json::array({"n1", json::array({"lost", "nobody"})}));  // the main page
  own->JSWindow_postMessageToZeliNView(json::array({"n1"}));  // one slot: nothing
  // Read without running pending work first, so a message delivered inside the call itself would
  // show up as a length above 0.
  EXPECT_EQ(n1->webEngine().evaluate("got.length").value, 0);  // delivered on a later turn
  EXPECT_EQ(got(n1), json::array({json::array({{{"a", 1}}, "p1"}), json::array({"to myself", "n1"})}));
  EXPECT_EQ(got(mainPage), json::array({json::array({"lost", "n1"})}));
  // A closed native page hears nothing more; its instance is gone.
  const auto id = *n1->weexInstanceId();
  app()->closeFrame("n1");
  EXPECT_FALSE(NativePageEngine::shared().instance(id));
}
}  // namespace
