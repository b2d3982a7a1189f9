// Page events in process: a page's script listens through the bridge, the core's
// notifications arrive as kept {"evt", "args"} callbacks under the window's callback ids.
#include "plugins/core/window/ZPUI.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreFrameEvents.h"
#include "platform/core/engine/QLRCoreFrameHostControl.h"
#include "platform/core/engine/QLRCoreKeyEventDelegate.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/engine/QLRCoreOverrideResourceRuleManager.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/ui/UIView.h"

using json = nlohmann::json;

namespace {
// The page's side: every kept answer it gets is pushed to `got` as [callback id, message].
const char* kPageScript =
    "var got = [];"
    "function hear(cb) { __vexoBridge.on(cb, function (r) { got.push([cb, r.message, r.keepCallback]); }); }"
    "function act(a, args) { __vexoBridge.exec('UI', a, args); }"
    "function listen(id, evt) { act('addEventListener', [id, [evt]]); }"
    "function unlisten(id, evt) { act('removeEventLisenter', [id, [evt]]); }";

// Runs the plugin in the test process with one listening page, p1. A test queues script with run()
// or causes something with happen(), both of which let the queue run dry, and then takes what
// arrived with heard(). Because heard() empties the list, each check sees what came since the one
// before.
class ZPUIEventsTest : public PluginEngineFixture {
 protected:
  // The order matters: the plugin class is registered before the engine starts, the page is opened
  // in the running app, and the helpers are defined last because run() needs p1. The tests call
  // hear, listen and act without defining them again.
  void SetUp() override {
    PluginEngineFixture::SetUp();
    registerZPUI(ClassTable::shared());
    startEngine(sampleBundlePath());
    p1 = app()->openFrame("p1");
    run(kPageScript);
  }
  // Runs script in page p1 and everything it queued.
  void run(const std::string& script) {
    // A fatal assertion leaves only this helper, not the test that called it. After a script error
    // the queue is not run and the test goes on to its own checks.
    auto result = p1->webEngine().evaluate(script);
    ASSERT_FALSE(result.exception) << *result.exception;
    runUntilIdle();
  }
  // What the page heard since the last call.
  json heard() {
    // Taking and clearing happen in one script, so no answer can fall between them. If nothing was
    // heard the result is an empty array, not null. This does not run the queue, so work still
    // pending has to be finished first.
    auto value = p1->webEngine().evaluate("var out = got; got = []; out").value;
    return value ? *value : json();
  }
  // A window line of the host.
  void happen(const json& line) {
    // The host's window lines are served directly here, without a host process. An error answer
    // fails the test; otherwise the queue is run so that the page has its events when this
    // returns.
    auto answer = QLRCoreFrameHostControl::serve(line);
    ASSERT_FALSE(answer.error) << *answer.error;
    runUntilIdle();
  }
  // Creates the window from p1, which stores callbackId for p1 in it, and registers the page's
  // handler for that id. run() also completes the window's first load, so listeners added
  // afterwards do not hear it. The caller should check the result before using it.
  std::shared_ptr<QLRCoreAppFrame> openWindow(const std::string& id, const std::string& callbackId) {
    run("act('NWindow', ['" + id + "', ['', {}, '" + callbackId + "']]); hear('" + callbackId + "');");
    return app()->frameWithId(id);
  }
  // The form in which the page stores an answer: callback id, message, and true for keepCallback.
  // With no args the key is left out altogether, so event("cbw", "show") expects {"evt": "show"}
  // and would not equal a message with a null args.
  static json event(const std::string& cb, const std::string& evt, const json& args = nullptr) {
    json message = {{"evt", evt}};
    if (!args.is_null()) message["args"] = args;
    return json::array({cb, message, true});
  }

  std::shared_ptr<QLRCoreAppFrame> p1;
};

// Walks through the event table with one host line per case, then through the events that come
// from showing, hiding, pulling and closing the window. All listeners are active throughout and
// the whole answer is compared, so a line that sets off an additional event is noticed too.
TEST_F(ZPUIEventsTest, EachEventOfTheTableReachesTheListenerWithItsPayload) {
  auto w1 = openWindow("w1", "cbw");
  ASSERT_TRUE(w1);
  w1->webEngine().webview()->setFrame(CGRect{{0, 0}, {320, 480}});
  // A window's callback ids are held in that window under the listening page's id, as in w1 under
  // "p1". For a group it is the other way round: the id is held in the page's own window under the
  // group's id. No window g1 is opened here, and the entry alone is enough for delivery.
  p1->callBackHash()["g1"] = "cbg";  // a group's callback id, kept in the page's own window
  run("hear('cbg');");
  for (const auto& [name, notifications] : ZPUI::eventTable())
    run("listen('" + std::string(name == "selectchanged" ? "g1" : "w1") + "', '" + name + "');");
  // Drops whatever the setup produced, so that the first case starts with an empty list.
  heard();
  // The cases below are written by hand and do not follow the table. This fixed size fails when an
  // event is added or removed, as a reminder to adjust them.
  EXPECT_EQ(ZPUI::eventTable().size(), 21u);

  // One thing that happens and the complete list of answers it must cause, in order.
  struct Case {
    json line;  // what happens to the window
    json expected;
  };
  // The cases run in sequence on the same window. Progress 0.42 becomes the whole number 42, and a
  // null title an empty string. A failed navigation still gives loading and rendering, then failed
  // in place of loaded and rendered. A slideBounce that is not an object arrives without args, and
  // popGesture merges the window's record, as private_args, with the fields of the line.
  const Case cases[] = {
      {{{"window", "w1"}, {"title", nullptr}}, json::array({event("cbw", "titleUpdate", {{"title", ""}})})},
      {{{"window", "w1"}, {"title", "Hello"}}, json::array({event("cbw", "titleUpdate", {{"title", "Hello"}})})},
      {{{"window", "w1"}, {"progress", 0.42}}, json::array({event("cbw", "progressChanged", {{"progress", 42}})})},
      {{{"window", "w1"}, {"navigate", "https://a.test/next"}},
       json::array(
           {event("cbw", "loading"), event("cbw", "rendering"), event("cbw", "loaded"), event("cbw", "rendered")})},
      {{{"window", "w1"}, {"navigate", "_www/no-such-page.js"}},
       json::array({event("cbw", "loading"), event("cbw", "rendering"), event("cbw", "failed")})},
      {{{"window", "w1"}, {"failed", true}}, json::array({event("cbw", "failed")})},
      {{{"window", "w1"}, {"maskClick", true}}, json::array({event("cbw", "maskClick")})},
      {{{"window", "w1"}, {"recovery", true}}, json::array({event("cbw", "recovery")})},
      {{{"window", "w1"}, {"rendering", true}}, json::array({event("cbw", "rendering")})},
      {{{"window", "w1"}, {"rendered", true}}, json::array({event("cbw", "rendered")})},
      {{{"window", "w1"}, {"slideBounce", {{"position", "top"}, {"offset", 12}}}},
       json::array({event("cbw", "slideBounce", {{"offset", 12}, {"position", "top"}})})},
      {{{"window", "w1"}, {"slideBounce", "not a dictionary"}}, json::array({event("cbw", "slideBounce")})},
      {{{"window", "w1"}, {"popGesture", {{"type", "move"}, {"progress", 30}}}},
       json::array({event("cbw", "popGesture",
                          {{"private_args", {{"uuid", "w1"}, {"id", nullptr}, {"extras", json::object()}}},
                           {"type", "move"},
                           {"progress", 30}})})},
      {{{"window", "w1"}, {"resize", {200, 100}}},
       json::array({event("cbw", "resize", {{"width", 200}, {"height", 100}})})},
      {{{"window", "w1"}, {"searchInput", {{"changed", "ab"}}}},
       json::array({event("cbw", "titleNViewSearchInputChanged", {{"text", "ab"}})})},
      {{{"window", "w1"}, {"searchInput", {{"confirmed", "abc"}}}},
       json::array({event("cbw", "titleNViewSearchInputConfirmed", {{"text", "abc"}})})},
      {{{"window", "w1"}, {"searchInput", {{"clicked", ""}}}},
       json::array({event("cbw", "titleNViewSearchInputClicked", {{"text", ""}})})},
      {{{"window", "w1"}, {"searchInput", {{"focus", false}}}},
       json::array({event("cbw", "titleNViewSearchInputFocusChanged", {{"focus", false}})})},
      {{{"window", "w1"}, {"searchInput", {{"focus", true}}}},
       json::array({event("cbw", "titleNViewSearchInputFocusChanged", {{"focus", true}})})},
      {{{"window", "g1"}, {"selectchanged", 2}}, json::array({event("cbg", "selectchanged", {{"selectIndex", 2}})})},
  };
  for (const auto& c : cases) {
    // Names the host line in a failure message, since the checks of all cases share the same
    // source line.
    SCOPED_TRACE(c.line.dump());
    happen(c.line);
    EXPECT_EQ(heard(), c.expected);
  }

  // The window's own life: shown, hidden, a pull-to-refresh, closed.
  run("act('show', ['w1', ['none', 0]]);");
  // run() empties the queue but does not move the clock; the show event is checked after time has
  // advanced by 0.1. The same holds for hide and close below.
  advance(0.1);
  EXPECT_EQ(heard(), json::array({event("cbw", "show")}));
  run("act('hide', ['w1', ['none', 0]]);");
  advance(0.1);
  EXPECT_EQ(heard(), json::array({event("cbw", "hide")}));
  // Support is switched on before the pull begins. Both calls go straight to the window and not
  // through run(), so the queue has to be run by hand before the answer is read.
  w1->setPullToRefresh({{"support", true}});
  w1->beginPullToRefresh(nullptr);
  runUntilIdle();
  EXPECT_EQ(heard(), json::array({event("cbw", "pullToRefresh")}));
  // Closing stands last because w1 is gone afterwards and could not serve another case.
  run("act('close', ['w1', ['none', 0]]);");
  advance(0.1);
  EXPECT_EQ(heard(), json::array({event("cbw", "close")}));
}

// Listeners are kept as a list per window and event. Equal entries are not merged, so one click is
// delivered twice, and one removal drops every equal entry.
TEST_F(ZPUIEventsTest, DuplicatesDeliverTwiceAndOneRemovalRemovesBoth) {
  openWindow("w1", "cbw");
  run("listen('w1', 'maskClick'); listen('w1', 'maskClick');");
  happen({{"window", "w1"}, {"maskClick", true}});
  EXPECT_EQ(heard(), json::array({event("cbw", "maskClick"), event("cbw", "maskClick")}));
  run("unlisten('w1', 'maskClick');");
  happen({{"window", "w1"}, {"maskClick", true}});
  EXPECT_EQ(heard(), json::array());
  // The list stays: a new listener is heard, the observer was not added twice.
  run("listen('w1', 'maskClick');");
  // One answer, not two: the emptied list is used again, and listening anew must not add a second
  // observer, which would deliver the event once more.
  happen({{"window", "w1"}, {"maskClick", true}});
  EXPECT_EQ(heard(), json::array({event("cbw", "maskClick")}));
}

// Delivery needs two things: a listener for that window, and a callback id which the window holds
// for the page. Window b has the listener from the start but gets its id later, so its first two
// loads are dropped and the third arrives under "late".
TEST_F(ZPUIEventsTest, OnlyTheListenedWindowAndOnlyUnderItsCallbackId) {
  openWindow("a", "cba");
  auto b = app()->openFrame("b");  // made by the core, no callback id for p1
  run("listen('a', 'loaded'); listen('b', 'loaded'); hear('late');");
  happen({{"window", "b"}, {"navigate", "https://b.test/"}});
  EXPECT_EQ(heard(), json::array());
  // heard() shows only callbacks the page registered, so an answer under an unexpected id would go
  // unnoticed there. Looking at the raw answers proves that nothing was sent at all.
  clearAnswers();
  happen({{"window", "b"}, {"navigate", "https://b.test/2"}});
  EXPECT_TRUE(answers().empty());  // nothing handed to the page, no error either
  run("act('setcallbackid', ['b', ['late']]);");
  happen({{"window", "b"}, {"navigate", "https://b.test/3"}});
  happen({{"window", "a"}, {"navigate", "https://a.test/"}});
  EXPECT_EQ(heard(), json::array({event("late", "loaded"), event("cba", "loaded")}));
  run("act('setcallbackid', ['b', []]);");  // no callback id: the entry goes
  // Calling setcallbackid without an id removes p1's entry instead of storing an empty one.
  EXPECT_EQ(b->callBackHash().count("p1"), 0u);
}

// The stranger has the same window id and the same callback entry as the real w1, so the app it
// belongs to is the only thing that tells them apart. Without that comparison its load would be
// heard as "loaded" and its progress as 50.
TEST_F(ZPUIEventsTest, EventsOfAnotherAppAreDropped) {
  openWindow("w1", "cbw");
  run("listen('w1', 'loaded'); listen('w1', 'progressChanged');");
  auto other = std::make_shared<QLRCoreApp>(QLRCoreAppInfo{"other", "Other", sandbox.path(), "", "", "", {}},
                                            std::map<std::string, QLRFeatureInfo>{}, json::object());
  auto stranger = other->openFrame("w1");
  stranger->callBackHash()["p1"] = "cbw";
  stranger->loadPage("https://other.test/", std::nullopt, std::nullopt);
  QLRCoreFrameEvents::postProgress(stranger, 0.5);
  runUntilIdle();
  EXPECT_EQ(heard(), json::array());
  // The same kind of event from the page's own app does arrive, which shows that the silence
  // before was not due to a dead listener. It also covers the upper end of the range: 1 becomes
  // 100.
  QLRCoreFrameEvents::postProgress(app()->frameWithId("w1"), 1);
  runUntilIdle();
  EXPECT_EQ(heard(), json::array({event("cbw", "progressChanged", {{"progress", 100}})}));
}

// The notification carries the focus as text. Only the exact lower-case "true" counts as true;
// "TRUE", "1" and the empty text all give false, and the event is still delivered.
TEST_F(ZPUIEventsTest, SearchInputFocusIsTrueOnlyForTheTextTrue) {
  openWindow("w1", "cbw");
  run("listen('w1', 'titleNViewSearchInputFocusChanged');");
  const std::pair<const char*, bool> cases[] = {{"true", true}, {"false", false}, {"TRUE", false},
                                                {"1", false},   {"yes", false},   {"", false}};
  for (const auto& [text, focus] : cases) {
    SCOPED_TRACE(text);
    QLRCoreFrameEvents::postSearchInput(QLRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey, "w1", "focus",
                                        text);
    runUntilIdle();
    EXPECT_EQ(heard(), json::array({event("cbw", "titleNViewSearchInputFocusChanged", {{"focus", focus}})}));
  }
}

// Each of these calls lacks something: the second slot, a name that is text, a known event, or a
// name to remove. They are ignored without an exception in the page, and the click afterwards
// shows that none of them left a listener behind.
TEST_F(ZPUIEventsTest, BadListenerCallsChangeNothing) {
  openWindow("w1", "cbw");
  run("act('addEventListener', ['w1']);"            // one slot
      "act('addEventListener', ['w1', [7]]);"       // no name
      "act('addEventListener', ['w1', ['nope']]);"  // no such event
      "act('removeEventLisenter', ['w1', [null]]);");
  happen({{"window", "w1"}, {"maskClick", true}});
  EXPECT_EQ(heard(), json::array());
}

// ---- the back key ----

class ZPUIBackKeyTest : public ZPUIEventsTest {
 protected:
  void SetUp() override {
    ZPUIEventsTest::SetUp();
    // The page's own window keeps the back key's callback id under its own id.
    run("hear('bk'); act('setcallbackid', ['p1', ['bk']]);");
  }
  // Returns the decision made during the key press itself. The event for the page is delivered
  // while the queue runs, so it can be read with heard() after this returns.
  bool press(int64_t key = QLRCoreKeyTypeBack) {
    bool consumed = p1->keyPressed(key);
    runUntilIdle();
    return consumed;
  }
  // The page loads a new address in its own window. The tests go on calling the helpers and
  // reading the list after that, so they depend on a load leaving the page's script state in
  // place.
  void load(const std::string& url) { run("act('load', ['p1', ['" + url + "']]);"); }
  json backEvent() { return event("bk", "back", {{"keyType", "backbutton"}, {"keyCode", ""}}); }
};

// The listener waits for the first load and is counted from there, so the press after a.test/1 is
// consumed. The second load has no waiting listener and leaves the count at 0.
TEST_F(ZPUIBackKeyTest, AListenerAddedBeforeALoadCountsFromThatLoad) {
  ASSERT_FALSE(p1->isLoaded());
  run("listen('p1', 'back');");
  EXPECT_FALSE(press());  // no count yet: nothing consumes the key
  load("https://a.test/1");
  EXPECT_TRUE(press());
  EXPECT_EQ(heard(), json::array({backEvent()}));
  load("https://a.test/2");  // every load forgets
  EXPECT_FALSE(press());
  EXPECT_EQ(heard(), json::array());
}

// Here the listener is added after the load and counts at once. The list is read only at the end,
// so the single event covers all three presses: the menu key and the press after the reload add
// nothing.
TEST_F(ZPUIBackKeyTest, AListenerOfALoadedPageIsForgottenOnReload) {
  load("https://a.test/1");
  run("listen('p1', 'back');");
  EXPECT_FALSE(press(QLRCoreKeyTypeMenu));  // only the back key
  EXPECT_TRUE(press());
  run("act('reload', ['p1', []]);");
  EXPECT_FALSE(press());
  EXPECT_EQ(heard(), json::array({backEvent()}));
}

// Two additions and one removal leave 2 - 1 = 1, which still consumes the key; the second removal
// leaves 0. This differs from maskClick, where one removal clears all equal listeners.
TEST_F(ZPUIBackKeyTest, TwoListenersNeedTwoRemovals) {
  load("https://a.test/1");
  run("listen('p1', 'back'); listen('p1', 'back'); unlisten('p1', 'back');");
  EXPECT_TRUE(press());
  run("unlisten('p1', 'back');");
  EXPECT_FALSE(press());
}

// A result of false does not mean that nothing happened: with no listener the press moves the
// window one step back, from the second address to the first, and still reports the key as not
// consumed.
TEST_F(ZPUIBackKeyTest, AnUnconsumedBackKeyGoesBackInTheHistory) {
  load("https://a.test/1");
  load("https://a.test/2");
  EXPECT_FALSE(press());
  EXPECT_EQ(p1->currenLocationHref(), "https://a.test/1");
}

TEST_F(ZPUIBackKeyTest, AKeyTypeOtherThanBackAnswersNo) {
  load("https://a.test/1");
  run("listen('p1', 'back');");
  // The app hands out the plugin as its base type, so the cast is needed to reach the key methods.
  // With one listener counted, the refusals of 1 and -1 can only come from the key type.
  auto ui = std::dynamic_pointer_cast<ZPUI>(app()->pluginFor(p1, "UI"));
  ASSERT_TRUE(ui);
  EXPECT_TRUE(ui->canHandleKeyEvent("back"));
  EXPECT_FALSE(ui->handleKeyEvent(1, json::array()));
  EXPECT_FALSE(ui->handleKeyEvent(-1, json::array()));
  EXPECT_TRUE(ui->handleKeyEvent(0, json::array()));
}

// ---- URL loading and resource requests ----

TEST_F(ZPUIEventsTest, InterceptedLoadsAnswerTheURLKeptAndAreNotLoaded) {
  auto w1 = openWindow("w1", "cbw");
  run("hear('url'); act('overrideUrlLoading', ['w1', [{mode: 'reject', match: 'https://blocked\\\\.test/.*'}, "
      "'url']]);");
  happen({{"window", "w1"}, {"navigate", "https://blocked.test/a?b=1"}});
  happen({{"window", "w1"}, {"navigate", "https://fine.test/"}});
  EXPECT_EQ(heard(), json::array({json::array({"url", {{"url", "https://blocked.test/a?b=1"}}, true})}));
  EXPECT_EQ(w1->currenLocationHref(), "https://fine.test/");
  // "allow" intercepts what does not match.
  run("act('overrideUrlLoading', ['w1', [{mode: 'allow', match: '.*\\\\.html'}, 'url2']]); hear('url2');");
  // The second call replaced both options and callback id, so only 'url2' hears. x.png does not
  // match .*\.html and is intercepted; x.html matches and becomes the current address.
  happen({{"window", "w1"}, {"navigate", "https://fine.test/x.png"}});
  happen({{"window", "w1"}, {"navigate", "https://fine.test/x.html"}});
  EXPECT_EQ(heard(), json::array({json::array({"url2", {{"url", "https://fine.test/x.png"}}, true})}));
  EXPECT_EQ(w1->currenLocationHref(), "https://fine.test/x.html");
}

// Blocking and answering are separate: the rule '.*' stops the load even though there is no one to
// tell. Both halves are checked, no answer sent and the address not reached.
TEST_F(ZPUIEventsTest, InterceptionWithoutACallbackIdChangesLoadingButNeverAnswers) {
  auto w1 = openWindow("w1", "cbw");
  run("act('overrideUrlLoading', ['w1', [{match: '.*'}]]);");
  clearAnswers();
  happen({{"window", "w1"}, {"navigate", "https://a.test/"}});
  EXPECT_TRUE(answers().empty());
  EXPECT_NE(w1->currenLocationHref(), "https://a.test/");
}

// Intercepting a window of kind 1 also changes another one, the app's direct page, whose own
// interception is then off. The kind is asserted first because the outcome depends on it. Empty
// options with a callback id are enough to cause it.
TEST_F(ZPUIEventsTest, InterceptionOfAKind1WindowEndsTheDirectPageInterception) {
  auto w1 = openWindow("w1", "cbw");
  auto direct = app()->openFrame("direct");
  app()->setDirectPageWebview(direct);
  ASSERT_EQ(w1->kind(), 1);
  run("act('overrideUrlLoading', ['w1', [{}, 'u']]);");
  EXPECT_FALSE(direct->sitepodInterceptsUrl());
}

// Rules are stored per window id. The same image URL is redirected for w1 but not for w2, and a
// .jpg does not match. The second rule holds an invalid expression, which must neither throw nor
// spoil the valid rule before it.
TEST_F(ZPUIEventsTest, ResourceRulesServeTheRedirectOfTheirWindowOnly) {
  openWindow("w1", "cbw");
  openWindow("w2", "cbw2");
  run("act('overrideResourceRequest', ['w1', [[{match: 'https://cdn\\\\.test/.*\\\\.png', redirect: '_www/logo.png',"
      " mime: 'image/png', header: {'Cache-Control': 'no-cache'}}, {match: '(', redirect: 'x'}]]]);");
  auto& rules = app()->overrideResourceRuleManager();
  auto hit = rules.redirectForRequest("https://cdn.test/a/b.png", "w1");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->url, "_www/logo.png");
  EXPECT_EQ(hit->mime, "image/png");
  EXPECT_EQ(hit->header, json({{"Cache-Control", "no-cache"}}));
  EXPECT_FALSE(rules.redirectForRequest("https://cdn.test/a/b.png", "w2"));
  EXPECT_FALSE(rules.redirectForRequest("https://cdn.test/a/b.jpg", "w1"));
  EXPECT_FALSE(rules.redirectForRequest("(", "w1"));  // the invalid expression matches nothing
  // Page-given expressions and URLs are bounded.
  EXPECT_FALSE(QLRCoreOverrideResourceRuleManager::matchesURL(std::string(2000, 'a'), std::string(2000, 'a')));
  // The prefix has 15 characters, so this URL of 5015 is refused and the next one of 3015 is
  // accepted; the limit lies between them. The pattern of 2000 letters above would match its equal
  // text, so its refusal is due to length alone.
  EXPECT_FALSE(QLRCoreOverrideResourceRuleManager::matchesURL(".*", "https://a.test/" + std::string(5000, 'x')));
  EXPECT_TRUE(QLRCoreOverrideResourceRuleManager::matchesURL(".*", "https://a.test/" + std::string(3000, 'x')));
  // A closed window's rules go with it.
  app()->closeFrame("w1");
  EXPECT_FALSE(rules.redirectForRequest("https://cdn.test/a/b.png", "w1"));
}

// The page p2 registers in three places that could hold on to its plugin: an observer on w1, a
// back-key listener and a URL interception. Closing the page must release all of them, and the
// weak pointer tells whether it did.
TEST_F(ZPUIEventsTest, NothingKeepsAClosedPagesPluginAlive) {
  openWindow("w1", "cbw");
  auto page = app()->openFrame("p2");
  std::weak_ptr<ZPPlugin> plugin = app()->pluginFor(page, "UI");
  page->webEngine().evaluate(kPageScript);
  page->webEngine().evaluate(
      "listen('w1', 'recovery'); listen('p2', 'back');"
      "act('overrideUrlLoading', ['w1', [{}, 'u']]);");
  runUntilIdle();
  // Without this check the test would prove nothing, since a plugin that had already gone would
  // also look released at the end.
  ASSERT_FALSE(plugin.expired());
  app()->closeFrame("p2");
  // The local pointer would keep the frame alive after the app has closed it, so it has to be
  // dropped before the plugin is checked.
  page.reset();
  runUntilIdle();
  EXPECT_TRUE(plugin.expired());
  happen({{"window", "w1"}, {"recovery", true}});  // no observer left to run
}
}  // namespace
