// Native views as pages make, draw, restyle, query and close them.
#include "plugins/core/nview/ZPNativeObj.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/nview/ZPNVInputControl.h"
#include "platform/core/nview/ZPNativeImageSliderView.h"
#include "platform/core/nview/ZPNativeNavigationbar.h"
#include "platform/core/nview/ZPNativeView.h"
#include "platform/testing/RenamedFont.h"
#include "platform/device/Device.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewRenderer.h"

using nlohmann::json;

namespace {
using RGBA = std::array<uint8_t, 4>;

// The width of the pixels in `area` darker than mid grey ... or lighter, for `light`.
int inkWidth(const CGImage& image, CGRect area, bool light) {
  // The starting values lie outside any real column, so the first matching pixel replaces both,
  // and maxX stays -1 when none matches.
  int minX = 1 << 30, maxX = -1;
  for (int y = int(area.origin.y); y < int(area.origin.y + area.size.height); ++y)
    for (int x = int(area.origin.x); x < int(area.origin.x + area.size.width); ++x) {
      auto p = image.pixelAt(x, y);
      // All three channels must pass, so strong colours count as neither: pure red has one channel
      // at 255 and two at 0. Values from 100 to 160 are left out both ways, which keeps blurred
      // glyph edges from widening the result.
      if (p[3] == 255 && (light ? (p[0] > 160 && p[1] > 160 && p[2] > 160) : (p[0] < 100 && p[1] < 100 && p[2] < 100)))
        minX = std::min(minX, x), maxX = std::max(maxX, x);
    }
  // Both end columns count, and so do the gaps between glyphs: ink from column 10 to column 69
  // gives 60. Without any ink the width is 0.
  return maxX < 0 ? 0 : maxX - minX + 1;
}

// Drives the plugin the way a page does, through named actions with JSON argument lists, and then
// checks the window, the frame and the rendered pixels directly. The window's views are shared
// state within a test, so later calls in a test build on the earlier ones.
class ZPNativeObjViewsTest : public PluginEngineFixture {
 protected:
  // The base fixture comes first, and the plugin class is registered before the engine starts, so
  // that the lookup by the name "NativeObj" can find it. A failed assertion here keeps the test
  // body from running.
  void SetUp() override {
    PluginEngineFixture::SetUp();
    registerZPNativeObj(ClassTable::shared());
    startEngine(sampleBundlePath());
    frame = app()->openFrame("p1");
    plugin = std::dynamic_pointer_cast<ZPNativeObj>(app()->pluginFor(frame, "NativeObj"));
    ASSERT_TRUE(plugin);
  }
  // Fails when the plugin reports an error, so a call that is expected to be ignored must still be
  // ignored without one. The assertion leaves just this helper; the test itself goes on.
  void call(const std::string& action, const json& args) {
    auto answer = pageCall("NativeObj", action, args);
    ASSERT_FALSE(answer.error) << action << " " << *answer.error;
  }
  // The last argument asks for a synchronous answer. "(nothing)" keeps a missing answer apart from
  // the text "null", which is a real answer for unknown views.
  std::string ask(const std::string& action, const json& args) {
    auto answer = pageCall("NativeObj", action, args, true);
    return answer.syncText ? *answer.syncText : "(nothing)";
  }
  QLRCoreAppWindow& window() { return app()->appWindow(); }
  std::shared_ptr<ZPNativeView> view(const std::string& uuid) { return window().getNativeViewById(uuid); }
  // Lists the items in their stored order, each followed by a space, with the id after a colon
  // when there is one: a rect with id "r" and a text without one give "rect:r text ". The view
  // must exist, since the pointer is used unchecked.
  std::string kinds(const std::string& uuid) {
    std::string out;
    for (const auto& item : view(uuid)->TEST_items())
      out += item["kind"].get<std::string>() + (item["id"].is_string() ? ":" + item["id"].get<std::string>() : "") + " ";
    return out;
  }
  // A file where pages may read (the sandbox's Documents).
  std::string readable(const std::string& name) {
    std::filesystem::create_directories(sandbox.file("Documents"));
    return sandbox.file("Documents/" + name);
  }
  // A picture file: the left half red, the right half blue.
  std::string writePicture() {
    // Pixels are laid down row by row, four bytes each. Column 19 is the last red one and column
    // 20 the first blue one, so tests probe x 10 and x 30, well away from the edge. The casts are
    // needed because a braced list refuses to narrow an int to a byte.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) rgba.insert(rgba.end(), {uint8_t(x < 20 ? 255 : 0), 0, uint8_t(x < 20 ? 0 : 255), 255});
    auto png = CGImage::withPixels(40, 40, std::move(rgba))->pngData();
    const std::string path = sandbox.file("Documents/two.png");  // where pages may read
    writeFileAtomically(path, png.data(), png.size());
    return path;
  }

  // The frame of page p1, which the tests treat as the caller of their actions.
  std::shared_ptr<QLRCoreAppFrame> frame;
  // Held for what the tests call directly rather than as a page action: drag_view,
  // toSucessCallback and the lookups by message.
  std::shared_ptr<ZPNativeObj> plugin;
};
}  // namespace

// Seven entries go in and five items come out. Tags match whatever their case, as "IMG" and "Rect"
// show, and "font" is stored under the kind "text". The unknown tag "circle" and the plain string
// are dropped without an error and without stopping the rest.
TEST_F(ZPNativeObjViewsTest, DrawItemsFromThePageRenderAsAPicture) {
  const std::string font = readable("plugin-mono.ttf");
  ASSERT_TRUE(vexo_test::writeRenamedFont(font, "Vexo Plugin Mono"));
  const std::string picture = writePicture();
  const json text = {{"fontSrc", font}, {"size", "20px"}, {"align", "left"}, {"color", "#FFFFFF"}};
  call("View", {"js1", "v1", {{"width", 200}, {"height", 100}, {"backgroundColor", "#000000"}},
                 {
                     {{"tag", "IMG"}, {"src", picture}, {"position", {{"width", 40}, {"height", 40}}}, {"id", "pic"}},
                     {{"tag", "rect"}, {"position", {{"left", 50}, {"width", 40}, {"height", 40}}}},
                     {{"tag", "Rect"}, {"rectStyles", {{"color", "#00FF00"}}},
                      {"position", {{"left", 100}, {"width", 40}, {"height", 40}}}},
                     {{"tag", "font"}, {"text", "iiiiii"}, {"textStyles", text},
                      {"position", {{"top", 50}, {"width", 100}, {"height", 40}}}},
                     {{"tag", "richtext"}, {"text", "<font color='#FF0000'>RR</font>"},
                      {"textStyles", {{"size", "20px"}}}, {"position", {{"left", 100}, {"top", 50}, {"width", 100}, {"height", 40}}}},
                     {{"tag", "circle"}},
                     "not an item",
                 }});
  call("show", {nullptr, "v1"});
  runUntilIdle();
  auto shown = view("v1");
  ASSERT_TRUE(shown);
  EXPECT_EQ(kinds("v1"), "img:pic rect rect text richtext ");
  // The view is rendered by itself at scale 1, so pixel coordinates equal the positions given to
  // the items.
  auto shot = UIViewRenderer::renderView(*shown, 1);
  ASSERT_TRUE(shot);
  auto png = shot->pngData();
  ASSERT_TRUE(writeFileAtomically(sandbox.file("native-view.png"), png.data(), png.size()));
  EXPECT_EQ(shot->pixelAt(10, 20), (RGBA{255, 0, 0, 255}));
  EXPECT_EQ(shot->pixelAt(30, 20), (RGBA{0, 0, 255, 255}));
  EXPECT_EQ(shot->pixelAt(70, 20), (RGBA{255, 255, 255, 255}));  // a rect without a colour: white
  EXPECT_EQ(shot->pixelAt(120, 20), (RGBA{0, 255, 0, 255}));
  // Column 95 lies in the gap between the rects covering 50 to 89 and 100 to 139, so the view's
  // black background must show.
  EXPECT_EQ(shot->pixelAt(95, 20), (RGBA{0, 0, 0, 255}));
  EXPECT_GT(inkWidth(*shot, CGRectMake(0, 50, 100, 40), true), 55);  // the page's monospaced font
  // Each comparison adds 0 or 1, so this counts clearly red pixels inside the rich text's area.
  // The count proves that the colour in the markup was used, without depending on exact glyph
  // shapes.
  int red = 0;
  for (int y = 50; y < 90; ++y)
    for (int x = 100; x < 200; ++x) red += shot->pixelAt(x, y)[0] > 180 && shot->pixelAt(x, y)[1] < 90;
  EXPECT_GT(red, 20);
  // The font file's description is kept by its path, so it is loaded once.
  EXPECT_EQ(QLRCore::Instance()->getItemForKey(font)["name"], "Vexo Plugin Mono");
}

TEST_F(ZPNativeObjViewsTest, AFontFileTheStoreKnowsTakesItsNameWithoutLoading) {
  // The file would load as "Vexo Unused Mono"; the kept name wins and the entry stays.
  const std::string font = readable("known.ttf");
  ASSERT_TRUE(vexo_test::writeRenamedFont(font, "Vexo Unused Mono"));
  // The entry must be stored before the draw, under the very path that the text style names. It
  // names a monospaced family, so the six letters still spread wide enough for the width check.
  QLRCore::Instance()->setItem({{"name", "DejaVu Sans Mono"}}, font);
  call("View", {"js1", "v1", {{"width", 100}, {"height", 40}, {"backgroundColor", "#FFFFFF"}}});
  call("drawText", {nullptr, "v1", "iiiiii", {{"width", 100}, {"height", 40}},
                     {{"fontSrc", font}, {"size", "20px"}, {"align", "left"}}});
  call("show", {nullptr, "v1"});
  auto shot = UIViewRenderer::renderView(*view("v1"), 1);
  EXPECT_GT(inkWidth(*shot, CGRectMake(0, 0, 100, 40), false), 55);
  // The whole entry is compared, so a draw that added further fields to it would fail too.
  EXPECT_EQ(QLRCore::Instance()->getItemForKey(font), (json{{"name", "DejaVu Sans Mono"}}));
}

TEST_F(ZPNativeObjViewsTest, FontsAndPicturesOutsideWhatPagesMayReadAreNotDrawn) {
  const std::string font = sandbox.file("outside-mono.ttf");  // the sandbox itself is no root
  ASSERT_TRUE(vexo_test::writeRenamedFont(font, "Vexo Hidden Mono"));
  const std::string picture = sandbox.file("outside.png");
  // The same picture is copied from the readable folder, so its location is the one thing that can
  // keep it from being drawn.
  std::filesystem::copy_file(writePicture(), picture);
  call("View", {"js1", "v1", {{"width", 100}, {"height", 80}, {"backgroundColor", "#FFFFFF"}},
                 {{{"tag", "img"}, {"src", picture}, {"position", {{"width", 40}, {"height", 40}}}},
                  {{"tag", "font"}, {"text", "iiiiii"}, {"textStyles", {{"fontSrc", font}, {"size", "20px"}, {"align", "left"}}},
                   {"position", {{"top", 40}, {"width", 100}, {"height", 40}}}}}});
  call("show", {nullptr, "v1"});
  runUntilIdle();
  auto shot = UIViewRenderer::renderView(*view("v1"), 1);
  EXPECT_EQ(shot->pixelAt(10, 20), (RGBA{255, 255, 255, 255}));  // no picture
  EXPECT_LT(inkWidth(*shot, CGRectMake(0, 40, 100, 40), false), 55);  // the default, proportional font
  // A font file that does get loaded leaves an entry under its path, so a null entry shows that
  // this one was turned away before loading.
  EXPECT_TRUE(QLRCore::Instance()->getItemForKey(font).is_null());  // never loaded
}

// The id is an optional last argument, and its slot depends on the action: the sixth for drawText,
// drawRichText and drawBitmap, the fifth for view_drawRect and drawInput. A shorter list still
// adds a text or a rect, just without an id, while a short drawBitmap adds nothing.
TEST_F(ZPNativeObjViewsTest, DrawActionsReadTheirIdOnlyFromAFullArgumentList) {
  call("View", {"js1", "v1"});
  call("drawText", {nullptr, "v1", "a", {{"width", 10}}, {}});
  call("drawText", {nullptr, "v1", "b", {{"width", 10}}, {}, "t6"});
  call("drawRichText", {nullptr, "v1", "<b>c</b>", nullptr, nullptr, "r6"});
  call("view_drawRect", {nullptr, "v1", "#FF0000", {{"width", 10}}});
  call("view_drawRect", {nullptr, "v1", "#FF0000", {{"width", 10}}, "d5"});
  // A string where the styles belong does not stop the input from being added under its id.
  call("drawInput", {nullptr, "v1", {{"width", 10}}, "no styles", "in"});
  call("drawBitmap", {nullptr, "v1", 7, nullptr, nullptr});  // five slots: nothing
  call("drawBitmap", {nullptr, "v1", 7, nullptr, nullptr, "b6"});
  EXPECT_EQ(kinds("v1"), "text text:t6 richtext:r6 rect rect:d5 input:in img:b6 ");
  // Given an id, clearing removes that one item and leaves the order of the others alone.
  call("view_clearRect", {nullptr, "v1", nullptr, "t6"});
  // An item whose id is already taken replaces the old one in the same place, so the list still
  // holds a single d5, between the plain rect and the input.
  call("view_draw", {nullptr, "v1", {{{"tag", "rect"}, {"id", "d5"}}}});  // replaces d5
  EXPECT_EQ(kinds("v1"), "text richtext:r6 rect rect:d5 input:in img:b6 ");
  // A reset empties the list, yet view_restore brings back the same items in the same order, so
  // the plugin has to keep them in between.
  call("view_reset", {nullptr, "v1"});
  EXPECT_EQ(kinds("v1"), "");
  call("view_restore", {nullptr, "v1"});
  EXPECT_EQ(kinds("v1"), "text richtext:r6 rect rect:d5 input:in img:b6 ");
}

// A view's visibility has three answers: true when shown, false when made or hidden, and null when
// no view has that uuid. Callers can therefore tell a hidden view from a closed one.
TEST_F(ZPNativeObjViewsTest, QueriesAnswerForViewsAndNullOtherwise) {
  call("View", {"", "v1"});
  call("View", {"js2", "v2", {{"left", 5}}, nullptr, "custom"});
  EXPECT_EQ(ask("getViewById", {""}), R"({"id":"","styles":{},"type":"","uuid":"v1"})");
  // The styles come back with the frame's base URL added to what the page passed. The first view
  // passed no styles and gets none back, not even the base URL.
  EXPECT_EQ(json::parse(ask("getViewById", {"js2"}))["styles"],
            (json{{"baseURL", frame->baseURL()}, {"left", 5}}));
  EXPECT_EQ(ask("getViewById", {"nobody"}), "null");
  EXPECT_EQ(ask("isVisible", {nullptr, "v1"}), "false");  // made, never shown
  EXPECT_EQ(ask("isVisible", {nullptr, "none"}), "null");
  call("show", {nullptr, "v1"});
  EXPECT_EQ(ask("isVisible", {nullptr, "v1"}), "true");
  call("hide", {nullptr, "v1"});
  EXPECT_EQ(ask("isVisible", {nullptr, "v1"}), "false");
  call("view_close", {nullptr, "v1"});
  EXPECT_FALSE(view("v1"));
  EXPECT_EQ(ask("isVisible", {nullptr, "v1"}), "null");

  using Lookup = std::shared_ptr<UIView>;
  // The template arguments spell out the reply and parameter types of the message. The result is a
  // wrapper that may be empty, which is why it is tested before being dereferenced.
  auto byId = sendMessage<Lookup, const std::string&>(*plugin, "__getNativeViewById:", std::string("v2"));
  auto byJSId = sendMessage<Lookup, const std::string&>(*plugin, "__getNativeViewByJSId:", std::string("js2"));
  ASSERT_TRUE(byId && byJSId);
  EXPECT_EQ(*byId, view("v2"));
  EXPECT_EQ(*byJSId, view("v2"));
}

TEST_F(ZPNativeObjViewsTest, ImageSliderActionsReachOnlyASlider) {
  const std::string picture = writePicture();
  call("View", {"plain", "v1"});
  // On a view of another type the slider action does nothing and reports no error, and the index
  // query answers null rather than 0.
  call("setImages", {nullptr, "v1", {picture}});
  EXPECT_FALSE(view("v1")->imageSlider());
  EXPECT_EQ(ask("currentImageIndex", {nullptr, "v1"}), "null");

  call("View", {"slider", "s1", {{"width", 100}, {"height", 100}}, nullptr, "ImageSlider"});
  auto slider = view("s1")->imageSlider();
  ASSERT_TRUE(slider);
  // The extra braces make a list holding one object with a "src" key; the plain view above was
  // given a list of bare path strings.
  call("setImages", {nullptr, "s1", {{{"src", picture}}}});
  EXPECT_EQ(slider->numberOfImages(), 1u);
  // An argument that is not a list leaves the images already there untouched, so the count stays
  // at 1.
  call("addImages", {nullptr, "s1", "no list"});
  EXPECT_EQ(slider->numberOfImages(), 1u);
  EXPECT_EQ(ask("currentImageIndex", {nullptr, "s1"}), "0");
}

TEST_F(ZPNativeObjViewsTest, SubViewsGoIntoTheCallingFrameAndRestyleByScriptId) {
  // The action name is spelled this way in the call and has to match exactly. One entry brings no
  // uuid, one brings its own, and the string is passed over, so the frame ends up with two views.
  call("crateSubNViews", {{{"id", "a"}, {"styles", {{"top", 10}, {"height", 20}}},
                            {"tags", {{{"tag", "rect"}, {"id", "r"}}}}},
                           {{"id", "b"}, {"uuid", "ub"}},
                           "skipped"});
  // Found by its script id because the page gave no uuid; the plugin made one up, and the check
  // below fixes just its prefix.
  auto a = window().getNativeViewByJSId("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->viewUUID().rfind("N__nativeView", 0), 0u);
  // Tests the single bit of value 2 and leaves the other bits of the mask open.
  EXPECT_EQ(a->featureMask() & 2, 2);
  EXPECT_EQ(a->parent(), "p1");
  EXPECT_EQ(a->belongTo(), 3);
  EXPECT_EQ(view("ub")->viewName(), "b");
  EXPECT_EQ(frame->allSubNViews().size(), 2u);
  EXPECT_EQ(a->frame().origin.y, 10);
  EXPECT_EQ(kinds(a->viewUUID()), "rect:r ");

  // Restyling finds the view by its script id, and its tags are added to the items already drawn:
  // the text joins the rect rather than replacing it. An id that no view has is skipped without an
  // error.
  call("updateSubNViews", {{{"id", "a"}, {"styles", {{"top", 30}, {"height", 20}}},
                             {"tags", {{{"tag", "font"}, {"text", "x"}}}}},
                            {{"id", "nobody"}}});
  EXPECT_EQ(a->frame().origin.y, 30);
  EXPECT_EQ(kinds(a->viewUUID()), "rect:r text ");
  call("setStyle", {nullptr, a->viewUUID(), {{"top", 40}, {"height", 20}}});
  EXPECT_EQ(a->frame().origin.y, 40);
  // Styles that are not a dictionary are ignored, so the top of 40 from the call before stays in
  // the options.
  call("setStyle", {nullptr, a->viewUUID(), "no dictionary"});
  EXPECT_EQ(a->options()["top"], 40);
  call("hide", {nullptr, "ub"});
  call("show", {nullptr, "ub"});  // a frame's view is shown where it is
  EXPECT_EQ(view("ub")->superview(), frame->view());
  EXPECT_FALSE(view("ub")->isHidden());
  call("view_close", {nullptr, "ub"});  // the frame no longer lists a closed view
  EXPECT_FALSE(view("ub"));
  // Closing has to remove the view from the window's lookup and from the frame's own list. The
  // size is asserted first because the next line indexes into that list.
  ASSERT_EQ(frame->allSubNViews().size(), 1u);
  EXPECT_EQ(frame->allSubNViews()[0], a);
}

TEST_F(ZPNativeObjViewsTest, NavigationbarIsMadeOnceAndRestyledAfter) {
  // The frame id is the fourth argument, and without it no bar is made, although the call still
  // succeeds.
  call("Navigationbar", {"nb", "bar1", {{"titleText", "Hello"}}});  // no frame id: nothing
  EXPECT_FALSE(view("bar1"));
  call("Navigationbar", {"nb", "bar1", {{"titleText", "Hello"}, {"backgroundColor", "#FF0000"},
                                         {"tags", {{{"tag", "rect"}, {"id", "r"}}}}}, "p1"});
  auto bar = std::dynamic_pointer_cast<ZPNativeNavigationbar>(view("bar1"));
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->titleText(), "Hello");
  // The styles gave no height, so this is the bar's default; the second call sets 60 and replaces
  // it.
  EXPECT_EQ(bar->frame().size.height, 44);
  EXPECT_EQ(bar->superview(), frame->view());
  EXPECT_EQ(kinds("bar1"), "rect:r ");
  const size_t views = window().allNativeViews().size();
  // The same uuid reaches the existing bar: the pointer and the number of views stay as they were,
  // while the title and height change.
  call("Navigationbar", {"nb", "bar1", {{"titleText", "Again"}, {"height", 60}}, "p1"});
  EXPECT_EQ(view("bar1"), bar);
  EXPECT_EQ(window().allNativeViews().size(), views);
  EXPECT_EQ(bar->titleText(), "Again");
  EXPECT_EQ(bar->frame().size.height, 60);
  // Unlike setStyle, which ignores a value that is not a dictionary, this action empties the bar's
  // options when given one.
  call("Navigationbar", {"nb", "bar1", "clears", "p1"});
  EXPECT_EQ(bar->options(), json::object());
}

TEST_F(ZPNativeObjViewsTest, InputsTakeFocusAndTellTheirText) {
  call("View", {"js1", "v1", {{"width", 200}, {"height", 100}}});
  call("show", {nullptr, "v1"});
  call("drawInput", {nullptr, "v1", {{"width", 100}, {"height", 30}}, {{"placeholder", "Name"}}, "in"});
  // The styles are extended with the id of the calling page, beside what the page itself passed.
  EXPECT_EQ(view("v1")->inputControlById("in")->styles()["wid"], "p1");
  EXPECT_EQ(ask("getInputFocusById", {nullptr, "v1", "in"}), "false");
  call("setInputFocusById", {nullptr, "v1", "in", true});
  EXPECT_EQ(ask("getInputFocusById", {nullptr, "v1", "in"}), "true");
  // Typing relies on the focus set just before, since the keyboard is the device's and is given no
  // field to type into.
  Device::current().keyboard().type("Ada");
  // Answers are JSON text, so a string comes back with its quotes.
  EXPECT_EQ(ask("getInputValueById", {nullptr, "v1", "in"}), R"("Ada")");
  // Both a boolean and a number can set the focus, and 0 takes it away. A string is neither and
  // leaves the focus as it was.
  call("setInputFocusById", {nullptr, "v1", "in", "no number"});
  EXPECT_EQ(ask("getInputFocusById", {nullptr, "v1", "in"}), "true");
  call("setInputFocusById", {nullptr, "v1", "in", 0});
  EXPECT_EQ(ask("getInputFocusById", {nullptr, "v1", "in"}), "false");
  // For an unknown input the value is null but the focus is a plain false.
  EXPECT_EQ(ask("getInputValueById", {nullptr, "v1", "other"}), "null");
  EXPECT_EQ(ask("getInputFocusById", {nullptr, "v1", "other"}), "false");
}

TEST_F(ZPNativeObjViewsTest, AnimationAnswersWhenItEndsAndDragStepsShowHideClose) {
  call("View", {"js1", "v1", {{"width", 100}, {"height", 100}}});
  call("show", {nullptr, "v1"});
  call("view_animate", {nullptr, "v1", {{"duration", 500}, {"type", "fade-out"}}, "cba"});
  // The duration is in milliseconds and the clock moves in seconds: at 0.4 s the 500 ms fade is
  // still running, and at 0.6 s it has ended and answered once.
  advance(0.4);
  EXPECT_TRUE(answers().empty());
  advance(0.2);
  ASSERT_EQ(answers().size(), 1u);
  EXPECT_EQ(answers()[0].callbackId + " " + answers()[0].resultJSON, R"(cba {"status":1,"message":0,"keepCallback":false})");

  // This pointer keeps the view alive after it is closed, so that the last check can still ask it
  // for its superview.
  auto v1 = view("v1");
  // Step 3 hides, step 2 shows and step 4 closes the view, which also takes it out of its
  // superview. A step such as 9 leaves the view in place.
  plugin->drag_view(v1, 3);
  EXPECT_TRUE(v1->isHidden());
  plugin->drag_view(v1, 2);
  EXPECT_FALSE(v1->isHidden());
  plugin->drag_view(v1, 9);
  EXPECT_TRUE(view("v1"));
  plugin->drag_view(v1, 4);
  EXPECT_FALSE(view("v1"));
  EXPECT_FALSE(v1->superview());
}

TEST_F(ZPNativeObjViewsTest, ListenersAnswerKeptInTheirWebview) {
  call("View", {"js1", "v1", {{"width", 100}, {"height", 100}}});
  call("addEventListener", {nullptr, "v1", "click", "cb1"});
  plugin->toSucessCallback("cb1", "p1", json{{"x", 1}}, true);
  // An answer for a page that does not exist is dropped rather than sent to another page, so one
  // answer is expected from the two calls.
  plugin->toSucessCallback("cb2", "no such page", json{{"x", 1}}, true);
  // Runs whatever is pending before counting, so that a wrongly delivered second answer would show
  // up.
  runUntilIdle();
  ASSERT_EQ(answers().size(), 1u);
  EXPECT_EQ(answers()[0].resultJSON, R"({"status":1,"message":{"x":1},"keepCallback":true})");
}

TEST_F(ZPNativeObjViewsTest, APictureSourceThatIsADictionaryNamesABitmap) {
  const std::string picture = writePicture();
  call("Bitmap", {"b1", nullptr, picture});
  // The bitmap was made as "b1" and is asked for as "B1", so its id matches whatever the case. The
  // item naming an unknown bitmap stays in the list but paints nothing over the first picture.
  call("View", {"js1", "v1", {{"width", 40}, {"height", 40}},
                 {{{"tag", "img"}, {"src", {{"__id__", "B1"}}}},
                  {{"tag", "img"}, {"src", {{"__id__", "nobody"}}}, {"id", "none"}}}});
  call("show", {nullptr, "v1"});
  auto shot = UIViewRenderer::renderView(*view("v1"), 1);
  EXPECT_EQ(shot->pixelAt(10, 20), (RGBA{255, 0, 0, 255}));
  EXPECT_EQ(shot->pixelAt(30, 20), (RGBA{0, 0, 255, 255}));
  EXPECT_EQ(kinds("v1"), "img img:none ");
}
