// Transitions between the app window's native views, as pages start and clear them.
#include "plugins/core/nview/ZPNativeObj.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/nview/ZPNativeView.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/testing/TempDir.h"
#include "plugins/core/nview/RectText.h"

using nlohmann::json;

namespace {
// A 1x1 PNG.
const char* kPixel = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

// Runs the plugin in an engine with one open page, "p1", and calls its methods directly with the
// argument slots a page would fill. The tests move time on with advance.
class ZPNativeObjAnimationsTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    registerZPNativeObj(ClassTable::shared());
    startEngine(sampleBundlePath());
    plugin = std::dynamic_pointer_cast<ZPNativeObj>(app()->pluginFor(app()->openFrame("p1"), "NativeObj"));
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a null
    // plugin.
    ASSERT_TRUE(plugin);
  }
  QLRCoreAppWindow& window() { return app()->appWindow(); }
  // A view of the app window, 100x200 at the left edge, not yet on screen.
  std::shared_ptr<ZPNativeView> make(const std::string& uuid, const std::string& jsId = "") {
    const json styles = {{"left", 0}, {"top", 0}, {"width", 100}, {"height", 200}};
    return window().createNativeViewById(uuid, jsId.empty() ? std::nullopt : std::optional(jsId), styles,
                                         std::nullopt);
  }
  void start(const json& options, const json& first, const json& second, const json& callbackId = "cb") {
    // The slots are in the order startAnimation reads them; a nullptr view arrives as JSON null.
    plugin->startAnimation(ZPMethod{json::array({options, first, second, callbackId}), "p1"});
  }
  void clear() { plugin->clearAnimation(ZPMethod{json::array(), "p1"}); }
  std::vector<std::string> answerTexts() {
    std::vector<std::string> out;
    // One text for each answer, so comparing the list also catches a missing or repeated answer.
    for (const auto& a : answers()) out.push_back(a.callbackId + " " + a.resultJSON);
    return out;
  }

  std::shared_ptr<ZPNativeObj> plugin;
};

const std::string kDone = R"(cb {"status":1,"message":0,"keepCallback":false})";
}  // namespace

TEST_F(ZPNativeObjAnimationsTest, SlideOutShowsTheViewAndClearPutsItBackHidden) {
  // v1 starts hidden and off screen, the state the clear must bring back. That no v2 exists does
  // not matter, since a slide does not look its second view up.
  auto view = make("v1");
  view->setHidden(true);
  start({{"type", "slide-out-right"}}, {{"viewId", "v1"}}, {{"viewId", "v2"}});
  EXPECT_EQ(view->superview(), window().contentView());
  EXPECT_FALSE(view->isHidden());
  advance(0.3);
  runUntilIdle();
  EXPECT_EQ(answerTexts(), std::vector<std::string>{kDone});
  EXPECT_EQ(rectText(view->frame()), "100,0 100x200");
  clear();
  EXPECT_EQ(rectText(view->frame()), "0,0 100x200");
  EXPECT_TRUE(view->isHidden());
  EXPECT_FALSE(view->superview());
}

TEST_F(ZPNativeObjAnimationsTest, PopOutWithoutSecondViewSlidesTheFirstOut) {
  auto view = make("v1", "page-a");
  // "page-a" is missed as a view id before it is found. "nobody" names no view, so the pop-out
  // turns into slide-out-right and ends at 0 + 100 = 100.
  start({{"type", "pop-out"}}, {{"viewId", "page-a"}}, {{"viewId", "nobody"}});  // found by script id
  advance(0.3);
  EXPECT_EQ(rectText(view->frame()), "100,0 100x200");
  EXPECT_TRUE(view->subviews().empty());  // a slide: nothing dims it
}

TEST_F(ZPNativeObjAnimationsTest, UnknownTypePopsInAndClearLeavesNoDimming) {
  auto below = make("v1");
  auto above = make("v2");
  window().showNView(below);
  // An unknown type still uses the second view. The duration is in milliseconds: at 0.49 s the 500
  // ms are not over, at 0.49 + 0.02 = 0.51 s they are.
  start({{"type", "flip"}, {"duration", 500}}, {{"viewId", "v1"}}, {{"viewId", "v2"}});
  EXPECT_EQ(window().contentView()->subviews().back(), above);  // the second view goes on top
  ASSERT_EQ(below->subviews().size(), 1u);                      // dimmed
  advance(0.49);
  EXPECT_TRUE(answers().empty());
  advance(0.02);
  runUntilIdle();
  EXPECT_EQ(answerTexts(), std::vector<std::string>{kDone});
  EXPECT_EQ(rectText(below->frame()), "-100,0 100x200");
  EXPECT_EQ(rectText(above->frame()), "0,0 100x200");
  clear();
  // The dimming is a subview of the view below, so an empty list shows that it is gone.
  EXPECT_TRUE(below->subviews().empty());
  EXPECT_EQ(rectText(below->frame()), "0,0 100x200");
  EXPECT_EQ(below->superview(), window().contentView());  // it was on screen before
  EXPECT_FALSE(above->superview());
}

TEST_F(ZPNativeObjAnimationsTest, FirstViewGoesBelowASecondAlreadyOnScreen) {
  auto first = make("v1");
  auto second = make("v2");
  auto other = make("v3");
  // From the bottom up the stack is second, other. The start slips the first view under the
  // second, giving first, second, other, and then raises the second, giving first, other, second.
  window().showNView(second);
  window().showNView(other);
  start({{"type", "pop-out"}}, {{"viewId", "v1"}}, {{"viewId", "v2"}});
  const auto& order = window().contentView()->subviews();
  auto at = [&](const std::shared_ptr<ZPNativeView>& v) { return std::find(order.begin(), order.end(), v) - order.begin(); };
  EXPECT_LT(at(first), at(second));
  EXPECT_GT(at(second), at(other));  // then shown on top
  advance(0.3);
  // No clear has run here: the end of the pop-out has tidied up by itself.
  EXPECT_TRUE(first->subviews().empty());  // popped out: no dimming left
  EXPECT_EQ(rectText(second->frame()), "0,0 100x200");
}

TEST_F(ZPNativeObjAnimationsTest, ClearUndoesInStartOrder) {
  auto view = make("v1");
  view->setHidden(true);
  start({{"type", "slide-out-right"}}, {{"viewId", "v1"}}, nullptr, "one");
  advance(0.3);
  // Placed elsewhere by its styles, it is shown again (and laid out) for a second slide.
  view->setOptions({{"left", 50}, {"top", 0}, {"width", 100}, {"height", 200}});
  start({{"type", "slide-out-right"}}, {{"viewId", "v1"}}, nullptr, "two");
  advance(0.3);
  // The second slide began at 50 and moved the view right by its width of 100.
  EXPECT_EQ(rectText(view->frame()), "150,0 100x200");
  clear();
  // The first puts the view back at 0, hidden and off screen; the second then at 50, as it
  // was when that one started.
  EXPECT_EQ(rectText(view->frame()), "50,0 100x200");
  EXPECT_TRUE(view->isHidden());
  EXPECT_FALSE(view->superview());
  // A place that neither transition knows: if the list still held them, the next clear would move
  // the view away from 7.
  view->setFrame(CGRectMake(7, 0, 100, 200));
  clear();  // the list was emptied
  EXPECT_EQ(rectText(view->frame()), "7,0 100x200");
}

TEST_F(ZPNativeObjAnimationsTest, ViewsMadeFromBitmapsAndTexts) {
  plugin->Bitmap(ZPMethod{json::array({"b1", "pic", nullptr}), "p1"});
  plugin->loadBase64Data(ZPMethod{json::array({"b1", kPixel, "load"}), "p1"});
  runUntilIdle();
  const size_t before = window().allNativeViews().size();
  // The unknown view id falls through to the bitmap, and "B1" finds "b1" because ids match in any
  // letter case.
  start({{"type", "slide-in-right"}}, {{"viewId", "missing"}, {"uuid", "B1"}}, nullptr);
  ASSERT_EQ(window().allNativeViews().size(), before + 1);
  auto made = window().allNativeViews().back();
  EXPECT_EQ(made->viewUUID().rfind("N__nativeView", 0), 0u);
  EXPECT_EQ(made->TEST_items().size(), 1u);
  EXPECT_EQ(made->TEST_items()[0]["kind"], "img");
  EXPECT_EQ(made->superview(), window().contentView());

  start(json::object(), {{"texts", {{"value", "Hello"}, {"textRect", {{"top", 10}}}}}}, nullptr);
  auto textView = window().allNativeViews().back();
  ASSERT_EQ(textView->TEST_items().size(), 1u);
  EXPECT_EQ(textView->TEST_items()[0]["kind"], "text");

  // The transitions above are given time to finish and their answers are dropped, so the checks
  // below concern the loop alone.
  advance(1);
  clearAnswers();
  const size_t now = window().allNativeViews().size();
  // An empty text, an unknown bitmap, a bare string in place of an object, and null: each gives no
  // first view, so no view is made and even the callback gets no answer.
  for (const json& nothing : {json{{"texts", {{"value", ""}}}}, json{{"uuid", "nope"}}, json("v1"), json()}) {
    start(json::object(), nothing, nullptr);
  }
  advance(1);
  EXPECT_EQ(window().allNativeViews().size(), now);
  EXPECT_TRUE(answers().empty());
}

TEST_F(ZPNativeObjAnimationsTest, ReleasingThePluginUndoesItsTransitions) {
  auto below = make("v1");
  auto above = make("v2");
  start(json::object(), {{"viewId", "v1"}}, {{"viewId", "v2"}});
  advance(0.1);
  // The fixture's own pointer has to go as well, or closing the frame would leave the plugin alive
  // and its destructor unrun.
  plugin.reset();
  app()->closeFrame("p1");
  runUntilIdle();
  EXPECT_FALSE(below->superview());
  EXPECT_FALSE(above->superview());
  EXPECT_TRUE(below->subviews().empty());
  EXPECT_EQ(rectText(below->frame()), "0,0 100x200");
  // The right frame alone is not enough: an animation left on the layer could still move the view
  // on screen.
  EXPECT_TRUE(below->layer()->animationKeys().empty());
}

// Through the app binary: a view made by a page slides in and out of sight.
TEST(ZPNativeObjAnimationsHost, SlideInAnswersAndClearTakesTheViewOffScreen) {
  TempDir sandbox;
  auto call = [](const std::string& action, const json& args, bool sync = false) {
    return json{{"page", "main"}, {"feature", "NativeObj"}, {"action", action}, {"sync", sync}, {"args", args}};
  };
  auto lines = runHostJSON(sandbox.path(), {
      call("View", json{"a", "va", {{"left", 0}, {"top", 0}, {"width", 100}, {"height", 100}}, nullptr, nullptr}),
      call("startAnimation", json{{{"type", "slide-in-right"}}, {{"viewId", "va"}}, nullptr, "cb"}),
      call("isVisible", json{nullptr, "va"}, true),
      {{"advance", 0.3}},
      call("clearAnimation", json::array()),
      call("isVisible", json{nullptr, "va"}, true),
  });
  std::vector<json> seen;
  for (const auto& l : lines) {
    // Every line is checked for errors, but only results and answers are kept, in order: visible
    // while sliding, the callback, then not visible after the clear.
    EXPECT_FALSE(l.contains("error")) << l;
    if (l.contains("sync") || l.contains("callback")) seen.push_back(l);
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0]["sync"], "true");
  EXPECT_EQ(seen[1]["callback"], "cb");
  EXPECT_EQ(seen[1]["message"], 0);
  // The view was made but not shown before the slide, so the clear takes it off screen again.
  EXPECT_EQ(seen[2]["sync"], "false");
}

// Through the app binary, on screen: a pop dims the view below, and neither the end of a pop
// out nor a clear leaves it darker.
TEST(ZPNativeObjAnimationsHost, PopsLeaveNoDimmingOnScreen) {
  TempDir sandbox;
  auto call = [](const std::string& action, const json& args) {
    return json{{"page", "main"}, {"feature", "NativeObj"}, {"action", action}, {"sync", false}, {"args", args}};
  };
  auto snapshot = [&](const std::string& name) { return json{{"snapshot", sandbox.file(name)}}; };
  const json a = {{"viewId", "va"}}, b = {{"viewId", "vb"}};
  // Only va is shown beforehand. The views lie apart, va from 0 to 200 down and vb from 300 to
  // 500, so vb does not cover the pixel sampled at 100,100.
  auto lines = runHostJSON(sandbox.path(), {
      call("View", json{"a", "va", {{"left", 0}, {"top", 0}, {"width", 200}, {"height", 200},
                                    {"backgroundColor", "#FF0000"}}, nullptr, nullptr}),
      call("View", json{"b", "vb", {{"left", 0}, {"top", 300}, {"width", 200}, {"height", 200},
                                    {"backgroundColor", "#0000FF"}}, nullptr, nullptr}),
      call("show", json{nullptr, "va"}),
      call("startAnimation", json{{{"type", "pop-out"}}, a, b, "out"}),
      snapshot("popping.png"),
      {{"advance", 0.3}},
      snapshot("popped.png"),
      call("startAnimation", json{json::object(), a, b, "in"}),
      {{"advance", 0.3}},
      call("clearAnimation", json::array()),
      snapshot("cleared.png"),
  });
  int answered = 0;
  for (const auto& l : lines) {
    EXPECT_FALSE(l.contains("error")) << l;
    if (l.contains("callback")) {
      ++answered;
      EXPECT_EQ(l["message"], 0) << l;
    }
  }
  EXPECT_EQ(answered, 2);
  // A picture that is missing or cannot be decoded gives zeros, which fail the checks below
  // instead of crashing the test.
  auto redAt100 = [&](const std::string& name) -> std::array<uint8_t, 4> {
    auto bytes = readFileBytes(sandbox.file(name));
    if (!bytes) return {};
    auto decoded = CGImage::decode(*bytes, false);
    if (!decoded || decoded->frames.empty()) return {};
    return decoded->frames[0]->pixelAt(100, 100);
  };
  const auto popping = redAt100("popping.png");
  // Full red is 255, so a value between 180 and 230 means black laid over it at an opacity of
  // about 0.1 to 0.29: 255 x 0.9 is about 230, and 255 x 0.71 about 181.
  EXPECT_LT(popping[0], 230);  // dimmed by the black view
  EXPECT_GT(popping[0], 180);
  EXPECT_EQ(popping[1], 0);
  for (const char* name : {"popped.png", "cleared.png"}) {
    SCOPED_TRACE(name);
    // Exactly 255 is asked for, since even a faint rest of the dimming would lower it.
    const auto pixel = redAt100(name);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
  }
}
