// The window feature in process: duration rules, escaping, script waits on the clock.
#include "plugins/core/window/ZPUI.h"

#include <gtest/gtest.h>

#include <atomic>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/HostRunner.h"
#include "plugins/core/window/WindowPluginFixture.h"
#include "platform/ui/UIView.h"

using json = nlohmann::json;

namespace {
// Stands in for the native views feature: answers views by view id and by script id.
class CaptureViewSource : public ZPPlugin {
 public:
  // Static, because the instance is made through the class table and the tests can set the views
  // only on the class. They must be cleared again, since they outlive a single test.
  static inline std::shared_ptr<UIView> byId, byJSId;
  static inline int unstacked = 0;
  std::shared_ptr<UIView> viewById(const std::string& id) { return id == "cap" ? byId : nullptr; }
  std::shared_ptr<UIView> viewByJSId(const std::string& id) { return id == "cap" ? byJSId : nullptr; }
};
class CaptureView : public UIView {
 public:
  // Counts the calls by selector, which shows that a view was taken off its former place when it
  // was attached.
  void removeFormUIStrack() { ++CaptureViewSource::unstacked; }
};

class ZPUITest : public WindowPluginFixture {
 protected:
  // The source is registered under the name ZPNativeObj, and before startWindows, so the window
  // feature finds it in place of the native views feature.
  void SetUp() override {
    WindowPluginFixture::SetUp();
    ClassTable::shared()
        .add<CaptureViewSource>("ZPNativeObj", "ZPPlugin")
        .method("__getNativeViewById:", &CaptureViewSource::viewById)
        .method("__getNativeViewByJSId:", &CaptureViewSource::viewByJSId);
    ClassTable::shared().add<CaptureView>("CaptureView", "UIView").method("removeFormUIStrack", &CaptureView::removeFormUIStrack);
    startWindows();
  }
  // The transitions are recorded in order, so the last one belongs to the call just made; its
  // duration is in seconds.
  double lastDuration() { return app()->appWindow().TEST_transitions().back()["duration"].get<double>(); }

  // The synchronous call as the script thread makes it, the main queue running meanwhile.
  std::string evalJSSyncOffMain(const json& args, double advanceBy = 0) {
    std::atomic<bool> done{false};
    std::string answer;
    // Runs off the main thread, where the call may wait for the script. Capturing by reference
    // works because the loop below does not leave before done is set.
    DispatchQueue::global()->async([&] {
      // The marker text separates a call without an answer from one that answers "null" or
      // "undefined".
      answer = ui->JSWindow_Sync_evalJSSync(args).value_or("<nothing>");
      // Set after answer is written, so the main thread reads a complete text once it sees the
      // flag.
      done = true;
    });
    while (!done) advanceBy > 0 ? advance(advanceBy) : runUntilIdle();
    return answer;
  }
};

TEST_F(ZPUITest, ShowAndHideDurations) {
  auto w = open("w1");
  ASSERT_TRUE(w);
  // A value unlike the default of 0.3 seconds, so that each case shows which of the two was used.
  w->setDuration(0.5);
  struct Case {
    const char* action;
    json params;
    double seconds;
  };
  // The expected values go through float because the durations do: 0.3f widened to double is not
  // 0.3, and EXPECT_DOUBLE_EQ would tell them apart.
  const Case cases[] = {
      {"show", json::array({"slide-in-right", 250}), static_cast<double>(0.25f)},
      {"show", json::array({"slide-in-right", "250"}), static_cast<double>(0.25f)},
      {"show", json::array({"slide-in-right", "soon"}), 0},           // a text that is no number
      {"show", json::array({"slide-in-right", json::object()}), 0.5},  // unusable: the window's own
      {"show", "no array", static_cast<double>(0.3f)},
      {"hide", json::array({"fade-out", 100}), static_cast<double>(100.f / 1000.f)},
      {"hide", json::array({"fade-out", "100"}), 0.5},  // hide takes no numeric text
      {"hide", "no array", 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.params.dump());
    const json args = json::array({"w1", c.params});
    w->view()->setHidden(true);  // a visible window is shown again without animation
    if (std::string(c.action) == "show") ui->JSWindow_show(args);
    else ui->JSWindow_hide(args);
    EXPECT_EQ(app()->appWindow().TEST_transitions().back()["op"], c.action);
    EXPECT_DOUBLE_EQ(lastDuration(), c.seconds);
    // One second is longer than the longest case, so each transition is over before the next
    // begins.
    advance(1);
  }
}

TEST_F(ZPUITest, HideAndCloseNeedExactlyTwoSlotsAndAWindowNotBelongingTo4) {
  auto w = open("w1");
  ui->JSWindow_show(json::array({"w1", json::array({"none", 0})}));
  advance(1);
  const size_t before = app()->appWindow().TEST_transitions().size();
  // Three slots and one slot are both refused. The last call has the right two slots, so there
  // only belongTo 4 can be the reason.
  ui->JSWindow_hide(json::array({"w1", json::array({"none", 0}), "extra"}));
  ui->JSWindow_close(json::array({"w1"}));
  w->setBelongTo(4);
  ui->JSWindow_close(json::array({"w1", json::array()}));
  EXPECT_EQ(app()->appWindow().TEST_transitions().size(), before);
  // Gives a close that had wrongly begun the time to finish, so that the window would be gone in
  // the next check.
  advance(1);
  EXPECT_TRUE(app()->frameWithId("w1"));
}

TEST_F(ZPUITest, ShowOfAVisibleWindowAnswersAtOnce) {
  open("w1");
  ui->JSWindow_show(json::array({"w1", json::array({"none", 0})}));
  advance(1);
  clearAnswers();
  // The 400 milliseconds must go unused: the window is already visible, so it is shown again
  // without animation and the end is reported directly.
  ui->JSWindow_show(json::array({"w1", json::array({"slide-in-right", 400, nullptr, "cb"})}));
  runUntilIdle();  // no clock time passes
  ASSERT_EQ(answers().size(), 1u);
  EXPECT_EQ(answers()[0].callbackId, "cb");
  EXPECT_EQ(json::parse(answers()[0].resultJSON)["status"], 1);
}

TEST_F(ZPUITest, ACaptureViewMovesWithTheWindow) {
  auto w = open("w1");
  // The page names the view by the __uuid__ inside capture. Show reads this object from its fifth
  // parameter, hide from its third.
  const json capture = {{"capture", {{"__uuid__", "cap"}}}};
  auto byId = CaptureViewSource::byId = std::make_shared<CaptureView>();
  byId->setHidden(true);
  CaptureViewSource::unstacked = 0;
  ui->JSWindow_show(json::array({"w1", json::array({"none", 0, nullptr, nullptr, capture})}));
  EXPECT_EQ(byId->superview(), w->view());
  EXPECT_FALSE(byId->isHidden());
  // Attaching calls removeFormUIStrack once; the hide below must bring the count to 2.
  EXPECT_EQ(CaptureViewSource::unstacked, 1);
  advance(1);
  // Found by script id when the view id names none; hide does not unhide it.
  CaptureViewSource::byId = nullptr;
  auto byJSId = CaptureViewSource::byJSId = std::make_shared<CaptureView>();
  byJSId->setHidden(true);
  ui->JSWindow_hide(json::array({"w1", json::array({"none", 0, capture})}));
  EXPECT_EQ(byJSId->superview(), w->view());
  EXPECT_TRUE(byJSId->isHidden());
  EXPECT_EQ(CaptureViewSource::unstacked, 2);
  CaptureViewSource::byJSId = nullptr;
}

TEST_F(ZPUITest, AClosedPageHearsOfNoShowEnd) {
  open("w1");
  // The UI feature that belongs to w1, so the callback id it passes is owed to that page and not
  // to p1.
  auto child = std::dynamic_pointer_cast<ZPUI>(app()->pluginFor(app()->frameWithId("w1"), "UI"));
  open("w2");
  child->JSWindow_show(json::array({"w2", json::array({"slide-in-right", 400, nullptr, "cb"})}));
  // w1 closes while w2 is still sliding in. The animation ends within the second that follows, but
  // the page that asked is gone and must not be answered.
  app()->closeFrame("w1");
  advance(1);
  EXPECT_TRUE(answers().empty());
}

TEST_F(ZPUITest, GetSelfWindowEscapesPageChosenIdsAndNames) {
  open("w1");
  // A window without a name gets the literal text (null) as its id, in quotes like a real name.
  EXPECT_EQ(ui->JSWindow_Sync_getSelfWindow(json::array({"w1"})), "{'uuid':'w1', 'id':'(null)'}");
  const std::string tricky = "a'b\\c\nd";
  open(tricky)->setViewName("n'\r");
  auto text = ui->JSWindow_Sync_getSelfWindow(json::array({tricky}));
  ASSERT_TRUE(text);
  // Quote, backslash, line feed and carriage return each come out as an escape. Unescaped, the
  // quote would end the script string early and a line break would make it invalid.
  EXPECT_EQ(*text, "{'uuid':'a\\'b\\\\c\\nd', 'id':'n\\'\\r'}");
  EXPECT_FALSE(ui->JSWindow_Sync_getSelfWindow(json::array({"nobody"})));
  // The page reads it back intact, and nothing else runs.
  auto& engine = app()->frameWithId("p1")->webEngine();
  // Runs the answer as the page would, which proves the escaping better than comparing text: the
  // same id and name must come back.
  auto value = engine.evaluate("var w = " + *text + "; [w.uuid, w.id, typeof injected]").value;
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, json::array({tricky, "n'\r", "undefined"}));
}

TEST_F(ZPUITest, QueriesAnswerAsScriptText) {
  auto w = open("w1");
  w->setOptions({{"top", "10px"}});
  // This window is left out of enumWindow, which lists just p1 and w1, yet JSWindow_Sync_opened
  // below still names it.
  open("HideControl-1");
  // The options come back as a function expression to be evaluated, unlike the plain JSON of the
  // window queries.
  EXPECT_EQ(ui->JSWindow_Sync_getOption(json::array({"w1"})), R"((function(){return {"top":"10px"};})();)");
  EXPECT_FALSE(ui->JSWindow_Sync_getOption(json::array({"none"})));
  auto all = json::parse(*ui->JSWindow_Sync_enumWindow(json::array()));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1]["uuid"], "w1");
  EXPECT_EQ(json::parse(*ui->JSWindow_Sync_opener(json::array({"w1"})))["uuid"], "p1");
  EXPECT_EQ(json::parse(*ui->JSWindow_Sync_getLaunchWebview(json::array()))["uuid"], "p1");
  // With no second webview set, the answer is the text null, which a page can still evaluate.
  EXPECT_EQ(ui->JSWindow_Sync_getSecondWebview(json::array()), "null");
  app()->setSecondWebview(w);
  EXPECT_EQ(json::parse(*ui->JSWindow_Sync_getSecondWebview(json::array()))["uuid"], "w1");
  EXPECT_EQ(json::parse(*ui->JSWindow_Sync_opened(json::array({"p1"}))),
            json::parse(R"([{"uuid":"w1","id":null},{"uuid":"HideControl-1","id":null}])"));
  // Three kinds of emptiness: a window that was opened but not shown is "false", a call without a
  // target is "null", and the URL of an unknown window is an empty string in quotes.
  EXPECT_EQ(ui->JSWindow_Sync_isVisible(json::array({"w1"})), "false");
  EXPECT_EQ(ui->JSWindow_Sync_isVisible(json::array()), "null");
  EXPECT_EQ(ui->JSWindow_Sync_getUrl(json::array({"none"})), "\"\"");
}

TEST_F(ZPUITest, EvalJSSyncMapsResultTypes) {
  open("w1");
  const struct {
    const char* script;
    const char* answer;
  } cases[] = {
      {"'a' + 1", "\"a1\""}, {"6 * 7", "42"}, {"[1, 'x']", "[1,\"x\"]"}, {"({k: true})", "{\"k\":true}"},
      {"2.5", "2.5"}, {"true", "true"}, {"null", "undefined"},
      {"undefined", "undefined"}, {"throw new Error('no')", "undefined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(evalJSSyncOffMain(json::array({"w1", json::array({c.script})})), c.answer);
  }
}

TEST_F(ZPUITest, EvalJSSyncIsNullOnTheMainThreadAndForKind4) {
  auto w = open("w1");
  // The script needs the main queue, so waiting for it on the main thread would never end; the
  // call answers at once.
  EXPECT_EQ(ui->JSWindow_Sync_evalJSSync(json::array({"w1", json::array({"1"})})), "null");
  w->setKind(4);
  EXPECT_EQ(evalJSSyncOffMain(json::array({"w1", json::array({"1"})})), "null");
}

TEST_F(ZPUITest, EvalJSSyncGivesUpAfterTwentySecondsOfTheClock) {
  auto w = open("w1");
  // Closed without being removed, so the window is still found and the call starts to wait for a
  // result that cannot come.
  w->markClosed();  // the page never runs the script
  std::atomic<bool> done{false};
  std::string answer;
  DispatchQueue::global()->async([&] {
    answer = ui->JSWindow_Sync_evalJSSync(json::array({"w1", json::array({"1"})})).value_or("");
    done = true;
  });
  // At 19.9 seconds the call must still be waiting; the first further step of 0.2 brings the clock
  // to 20.1, past the limit.
  advance(19.9);
  // This has to stay an EXPECT: leaving the test here would destroy done and answer while the
  // other thread still writes to them.
  EXPECT_FALSE(done);
  while (!done) advance(0.2);
  EXPECT_EQ(answer, "undefined");
}

TEST_F(ZPUITest, LoadDataHonoursTheCharsetAndMimeDefaults) {
  auto w = open("w1");
  ui->JSWindow_loadData(json::array({"w1", json::array({"caf\u00e9"})}));
  ASSERT_TRUE(w->lastLoadedData());
  EXPECT_EQ(w->lastLoadedData()->MIMEType, "text/html");
  EXPECT_EQ(w->lastLoadedData()->textEncodingName, "utf-8");
  // The é is the two bytes C3 A9 in UTF-8, the default. In ISO-8859-1 it is the single byte E9, so
  // the bytes show which character set was used.
  EXPECT_EQ(w->lastLoadedData()->data, (std::vector<uint8_t>{'c', 'a', 'f', 0xC3, 0xA9}));
  ui->JSWindow_loadData(json::array(
      {"w1", json::array({"caf\u00e9", {{"mimeType", "text/plain"}, {"encoding", "ISO-8859-1"}, {"baseURL", "http://a.test/"}}})}));
  EXPECT_EQ(w->lastLoadedData()->data, (std::vector<uint8_t>{'c', 'a', 'f', 0xE9}));
  EXPECT_EQ(w->lastLoadedData()->MIMEType, "text/plain");
  // The baseURL given with the data becomes the page's location.
  EXPECT_EQ(w->currenLocationHref(), "http://a.test/");
  // A text the character set cannot hold loads nothing.
  ui->JSWindow_loadData(json::array({"w1", json::array({"\u4e2d", {{"encoding", "ISO-8859-1"}}})}));
  // Had the text been loaded, the type would be back at the default text/html; text/plain shows
  // that the previous load still stands.
  EXPECT_EQ(w->lastLoadedData()->MIMEType, "text/plain");
}

TEST_F(ZPUITest, ReloadOfARemotePageWithoutNetworkReportsAFailedLoad) {
  auto w = open("w1");
  w->loadPage("https://a.test/p.html", std::nullopt, std::nullopt);
  int failed = 0;
  // Counts only failures of this window. The handler refers to a local variable, so the observer
  // is removed before the test ends.
  NSNotificationCenter::defaultCenter().addObserver(
      this, QLRCoreAppFrameLoadFailedNotificationKey, [&](const NSNotification& n) { failed += n.object == w; });
  // With netType 1 the reload of the remote page posts the failure, with 0 it does not. The value
  // is set back because the core is shared.
  QLRCore::Instance()->netInfo().netType = 1;
  ui->JSWindow_reload(json::array({"w1", json::array()}));
  QLRCore::Instance()->netInfo().netType = 0;
  ui->JSWindow_reload(json::array({"w1", json::array()}));
  EXPECT_EQ(failed, 1);
  NSNotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ZPUITest, ClearGivesTheWindowAFreshPage) {
  auto w = open("w1");
  w->webEngine().evaluate("var kept = 1;");
  ui->JSWindow_clear(json::array({"w1"}));  // one slot: nothing
  // The variable works as a marker: it lives as long as the page does, so its type tells whether
  // the page was replaced.
  EXPECT_EQ(w->webEngine().evaluate("typeof kept").value, "number");
  ui->JSWindow_clear(json::array({"w1", json::array()}));
  EXPECT_EQ(w->webEngine().evaluate("typeof kept").value, "undefined");
}

TEST_F(ZPUITest, AWindowBeginsToLoadOnceItsCreatorHasKeptItsCallbackId) {
  ui->JSWindow_NWindow(json::array({"w1", json::array({"https://a.test/first", json::object(), "cb"})}));
  auto w1 = app()->frameWithId("w1");
  ASSERT_TRUE(w1);
  EXPECT_FALSE(w1->currenLocationHref()) << "not begun within the creating call";
  EXPECT_EQ(w1->callBackHash()["p1"], "cb");
  // The first load waits on the main queue, which leaves the creating call time to store the
  // callback id before the page can begin.
  runUntilIdle();
  EXPECT_EQ(w1->currenLocationHref(), "https://a.test/first");
  // A load the page starts before then replaces the first one; a closed window loads nothing.
  ui->JSWindow_NWindow(json::array({"w2", json::array({"https://a.test/first", json::object()})}));
  ui->JSWindow_load(json::array({"w2", json::array({"https://a.test/second"})}));
  ui->JSWindow_NWindow(json::array({"w3", json::array({"https://a.test/first", json::object()})}));
  auto w2 = app()->frameWithId("w2");
  auto w3 = app()->frameWithId("w3");
  app()->closeFrame("w3");
  runUntilIdle();
  EXPECT_EQ(w2->currenLocationHref(), "https://a.test/second");
  // With no way back, the first address never entered the history: it was replaced before it began
  // and not loaded and then left.
  EXPECT_FALSE(w2->webEngine().canGoBack());
  EXPECT_FALSE(w3->currenLocationHref());
}

TEST_F(ZPUITest, LoadStopsTheLoadInProgressFirst) {
  auto w = open("w1");
  // Only the difference counts, since opening the window may already have stopped a load.
  const auto stops = w->webEngine().TEST_stopCount();
  ui->JSWindow_load(json::array({"w1", json::array({"https://a.test/1"})}));
  EXPECT_EQ(w->webEngine().TEST_stopCount(), stops + 1);
  EXPECT_EQ(w->currenLocationHref(), "https://a.test/1");
  ui->JSWindow_load(json::array({"w1", json::array({42})}));  // no URL: nothing
  // The unusable URL is refused before the stop, so a bad call does not interrupt a page that is
  // loading.
  EXPECT_EQ(w->webEngine().TEST_stopCount(), stops + 1);
}

TEST_F(ZPUITest, HistoryWalksBackAndForth) {
  auto w = open("w1");
  w->loadPage("https://a.test/1", std::nullopt, std::nullopt);
  w->loadPage("https://a.test/2", std::nullopt, std::nullopt);
  // Goes back to the first page, so that a page lies ahead and canForward has something to find.
  ui->JSWindow_back(json::array({"w1", json::array()}));
  EXPECT_EQ(w->currenLocationHref(), "https://a.test/1");
  clearAnswers();
  ui->JSWindow_canForward(json::array({"w1", json::array({"f"})}));
  ui->JSWindow_canBack(json::array({"w1", json::array()}));  // no callback id: no answer
  runUntilIdle();
  ASSERT_EQ(answers().size(), 1u);
  // 1 means that going forward is possible. The single answer belongs to canForward, because
  // canBack was given no callback id.
  EXPECT_EQ(json::parse(answers()[0].resultJSON)["message"], 1);
  ui->JSWindow_forward(json::array({"w1", json::array()}));
  EXPECT_EQ(w->currenLocationHref(), "https://a.test/2");
}

TEST_F(ZPUITest, ShowBehindAndSetVisibleOrderTheStack) {
  open("a");
  open("b");
  ui->JSWindow_show(json::array({"a", json::array({"none", 0})}));
  // The first parameter is skipped; the second names the window to go behind.
  ui->JSWindow_showBehind(json::array({"b", json::array({nullptr, "a"})}));
  advance(1);
  // Both helpers ask again on each use, because every step below changes the stack.
  auto top = [&] { return json::parse(*ui->JSWindow_Sync_getTopWebview(json::array()))["uuid"]; };
  auto shown = [&] { return json::parse(*ui->JSWindow_Sync_getDisplayWebview(json::array())).size(); };
  EXPECT_EQ(top(), "a");
  EXPECT_EQ(shown(), 2u);
  // Hiding the top window makes the one behind it the top, though nothing was done to b.
  ui->JSWindow_setVisible(json::array({"a", json::array({false})}));
  EXPECT_EQ(top(), "b");
  EXPECT_EQ(ui->JSWindow_Sync_isVisible(json::array({"a"})), "false");
  ui->JSWindow_setVisible(json::array({"a", json::array({1})}));  // a number is a boolean
  EXPECT_EQ(top(), "a");
  // The content is hidden inside a window that stays shown.
  ui->JSWindow_setContentVisible(json::array({"a", json::array({false})}));
  EXPECT_TRUE(app()->frameWithId("a")->webEngine().webview()->isHidden());
  // Hiding only the content leaves the window at the top, unlike setVisible above.
  EXPECT_EQ(top(), "a");
  ui->JSWindow_setContentVisible(json::array({"a", json::array({true})}));
  EXPECT_FALSE(app()->frameWithId("a")->webEngine().webview()->isHidden());
}

TEST_F(ZPUITest, SetOptionPlacesTheWindowInTheContentView) {
  auto w = open("w1");
  const CGRect screen = app()->appWindow().contentView()->bounds();
  ui->JSWindow_setOption(json::array({"w1", json::array({{{"top", "10px"}, {"left", 5}, {"height", "50%"}}})}));
  // The options are kept as the page wrote them, "10px" and "50%" included; only the frame holds
  // the computed numbers.
  EXPECT_EQ(w->options(), json({{"height", "50%"}, {"left", 5}, {"top", "10px"}}));
  const CGRect placed = w->view()->frame();
  EXPECT_DOUBLE_EQ(placed.origin.x, 5);
  EXPECT_DOUBLE_EQ(placed.origin.y, 10);
  // No width is given, so the window takes what left leaves over: on a screen 400 wide, 400 - 5 =
  // 395. The height of 50% is half the screen, not half of what top leaves.
  EXPECT_DOUBLE_EQ(placed.size.width, screen.size.width - 5);
  EXPECT_DOUBLE_EQ(placed.size.height, screen.size.height / 2);
}
}  // namespace
