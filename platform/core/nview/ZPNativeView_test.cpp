// Native views: draw items painted into a picture, layout by styles, items by id, touches to
// listeners, input controls.
#include "platform/core/nview/ZPNativeView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/nview/H5CoreTool.h"
#include "platform/core/nview/ZPNVInputControl.h"
#include "platform/core/nview/ZPNativeViewContext.h"
#include "platform/testing/RenamedFont.h"
#include "platform/device/Device.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewRenderer.h"

using nlohmann::json;

namespace {
using RGBA = std::array<uint8_t, 4>;

// The box of pixels in `area` that `match`, as "x,y wxh", or "none".
template <class Match>
std::string inkBox(const CGImage& image, CGRect area, Match match) {
  // The limits start inverted, so the first match sets all four, and maxX still at -1 means that
  // nothing matched.
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  // The far edges are excluded: an area of (0, 50, 200, 30) scans x 0 to 199 and y 50 to 79. It is
  // not clipped to the picture, so callers pass areas inside it.
  for (int y = int(area.origin.y); y < int(area.origin.y + area.size.height); ++y)
    for (int x = int(area.origin.x); x < int(area.origin.x + area.size.width); ++x)
      if (match(image.pixelAt(x, y))) minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
  if (maxX < 0) return "none";
  // Both end pixels count, hence the + 1: ink in columns 3 to 7 is 5 wide. The position is in the
  // picture's coordinates, not the area's.
  return std::to_string(minX) + "," + std::to_string(minY) + " " + std::to_string(maxX - minX + 1) + "x" +
         std::to_string(maxY - minY + 1);
}

// Full alpha is required so that unpainted pixels (0, 0, 0, 0) do not pass for black ink.
bool dark(const RGBA& p) { return p[3] == 255 && p[0] < 100 && p[1] < 100 && p[2] < 100; }
// An edge pixel half covered by red on white is about (255, 128, 128) and does not match, so only
// mostly covered pixels count.
bool reddish(const RGBA& p) { return p[0] > 180 && p[1] < 90 && p[2] < 90; }

// A picture file: the left half red, the right half blue, 40x40 pixels.
std::string writeTwoColourPNG(const TempDir& dir) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) rgba.insert(rgba.end(), {uint8_t(x < 20 ? 255 : 0), 0, uint8_t(x < 20 ? 0 : 255), 255});
  auto image = CGImage::withPixels(40, 40, std::move(rgba));
  auto png = image->pngData();
  const std::string path = dir.file("two.png");
  writeFileAtomically(path, png.data(), png.size());
  return path;
}

// Keeps each answer as "webview callback json", with " kept" added when the callback stays alive;
// the tests cut these strings by position. A view holds its context weakly, so a test must keep
// its own shared_ptr for as long as it expects answers.
class RecordingContext : public ZPNativeViewContext {
 public:
  void toSucessCallback(const std::string& callbackId, const std::string& inWebview, const json& withJSON,
                        bool keepCallback) override {
    answers.push_back(inWebview + " " + callbackId + " " + withJSON.dump() + (keepCallback ? " kept" : ""));
  }
  void drag_view(const std::shared_ptr<UIView>&, int64_t doAction) override { drags.push_back(doAction); }
  std::vector<std::string> answers;
  std::vector<int64_t> drags;
};

class ZPNativeViewTest : public UIKitFixture {
 protected:
  // The view must be in the window before layoutInSuperview, which does nothing without a
  // superview. Each view made here has the id "v1" and the name "js1", which the touch test looks
  // for in "target".
  std::shared_ptr<ZPNativeView> place(const json& styles) {
    auto view = std::make_shared<ZPNativeView>("v1", "js1", styles);
    window()->addSubview(view);
    view->layoutInSuperview();
    return view;
  }
  TempDir dir;
};
}  // namespace

TEST_F(ZPNativeViewTest, DrawItemsRenderAsAPicture) {
  // The font has to be loaded before drawText names its family below; the width comparison at the
  // end depends on it.
  const std::string font = dir.file("sample-mono.ttf");
  ASSERT_TRUE(vexo_test::writeRenamedFont(font, "Vexo Render Mono"));
  ASSERT_EQ(H5CoreTool::dynamicLoadFont(font), "Vexo Render Mono");

  auto view = place({{"left", 10}, {"top", 20}, {"width", 200}, {"height", 120}, {"backgroundColor", "#FFFFFF"}});
  const std::string png = writeTwoColourPNG(dir);
  // No clip means the whole picture. 40 pixels go onto 40 points, so the red half covers x 0 to 19
  // and the blue half x 20 to 39.
  view->drawImage(png, nullptr, {{"left", 0}, {"top", 0}, {"width", "40px"}, {"height", "40px"}}, "whole");
  // Only the right (blue) half of the picture, stretched over 40 points.
  view->drawImage(png, {{"left", "50%"}, {"width", "50%"}}, {{"left", 50}, {"width", 40}, {"height", 40}}, "sprite");
  view->drawRect({{"left", 100}, {"top", 0}, {"width", 40}, {"height", 40}}, "#00FF00", "green");
  // The fill is fully transparent, so the view's white background has to show through inside the
  // border.
  view->drawRect({{"left", 150}, {"top", 0}, {"width", 40}, {"height", 40}},
                 {{"color", "rgba(0,0,0,0)"}, {"borderColor", "#0000FF"}, {"borderWidth", "4px"}}, "frame");
  // This text and the next share their string and size, so a difference in ink width can only come
  // from the family.
  view->drawText("iiiiii", false, {{"left", 0}, {"top", 50}, {"width", 200}, {"height", 30}},
                 {{"family", "Vexo Render Mono"}, {"size", "20px"}, {"align", "left"}}, "mono");
  view->drawText("iiiiii", false, {{"left", 0}, {"top", 85}, {"width", 90}, {"height", 30}},
                 {{"size", "20px"}, {"align", "left"}}, "sans");
  view->drawText(R"(<font color="#FF0000">RRR</font> <b>BB</b>)", true,
                 {{"left", 100}, {"top", 85}, {"width", 100}, {"height", 30}}, {{"size", "20px"}, {"align", "left"}},
                 "rich");
  // Without this wait the picture would be rendered before the decoded images had reached their
  // items.
  runUntilIdle();  // the picture file decodes off the main thread

  // Scale 1 gives one pixel per point, so item coordinates can be used as pixel positions. They
  // count from the view's own corner; its left 10 and top 20 play no part.
  auto shot = UIViewRenderer::renderView(*view, 1);
  ASSERT_TRUE(shot);
  const std::string out = dir.file("native-view.png");
  ASSERT_TRUE(writeFileAtomically(out, shot->pngData().data(), shot->pngData().size()));
  // Setting the variable to a directory keeps a copy of the picture there for looking at,
  // replacing an earlier one.
  if (const char* keep = std::getenv("VEXO_KEEP_PICTURES")) std::filesystem::copy_file(out, std::string(keep) + "/native-view.png", std::filesystem::copy_options::overwrite_existing);

  EXPECT_EQ(shot->width(), 200);
  EXPECT_EQ(shot->pixelAt(5, 20), (RGBA{255, 0, 0, 255}));     // the picture's left half
  EXPECT_EQ(shot->pixelAt(35, 20), (RGBA{0, 0, 255, 255}));    // its right half
  // Unclipped, x 55 would lie in the red half of the stretched picture (50 to 69), so blue here
  // proves the clip.
  EXPECT_EQ(shot->pixelAt(55, 20), (RGBA{0, 0, 255, 255}));    // the sprite: blue only
  EXPECT_EQ(shot->pixelAt(85, 20), (RGBA{0, 0, 255, 255}));
  EXPECT_EQ(shot->pixelAt(120, 20), (RGBA{0, 255, 0, 255}));   // the filled rect
  EXPECT_EQ(shot->pixelAt(151, 20), (RGBA{0, 0, 255, 255}));   // the border
  EXPECT_EQ(shot->pixelAt(170, 20), (RGBA{255, 255, 255, 255}));  // inside it, the background
  // x 95 is in the gap between the sprite, which ends at 90, and the green rect, which starts at
  // 100, so neither may spill over.
  EXPECT_EQ(shot->pixelAt(95, 20), (RGBA{255, 255, 255, 255}));

  // The loaded monospaced face sets six i's twice as wide as the default sans face.
  const auto mono = inkBox(*shot, CGRectMake(0, 50, 200, 30), dark);
  const auto sans = inkBox(*shot, CGRectMake(0, 85, 90, 30), dark);
  ASSERT_NE(mono, "none");
  ASSERT_NE(sans, "none");
  // The width follows the space, and stoi stops at the "x": "2,58 66x14" gives 66.
  const int monoWidth = std::stoi(mono.substr(mono.find(' ') + 1));
  const int sansWidth = std::stoi(sans.substr(sans.find(' ') + 1));
  EXPECT_GT(monoWidth, 55) << mono;
  EXPECT_LT(sansWidth, 40) << sans;
  // Rich text: red letters first, then black bold ones to their right; middle-aligned.
  const auto red = inkBox(*shot, CGRectMake(100, 85, 100, 30), reddish);
  const auto black = inkBox(*shot, CGRectMake(100, 85, 100, 30), dark);
  ASSERT_NE(red, "none");
  ASSERT_NE(black, "none");
  // Read from its start, the box text gives the left edge, as stoi stops at the comma.
  EXPECT_LT(std::stoi(red), std::stoi(black));
  // The box starts at y 85, so the first red row must be at least 4 rows below its top.
  EXPECT_GT(std::stoi(red.substr(red.find(',') + 1)), 88);
}

TEST_F(ZPNativeViewTest, StylesPlaceTheViewInItsSuperview) {
  const double w = window()->bounds().size.width, h = window()->bounds().size.height;
  // Expected frames follow from the superview's size. With "right" and "bottom" but no "left" or
  // "top", the origin is measured from the far edges: x = w - 10 - 100 and y = h - 10 - 50. With
  // "left" and "right" but no width, the width is what remains, w - 20. An "auto" top counts as 0.
  struct Case {
    json styles;
    CGRect frame;
  } cases[] = {
      {json::object(), CGRectMake(0, 0, w, h)},
      {{{"left", "10px"}, {"top", 20}, {"width", "50%"}, {"height", "100px"}}, CGRectMake(10, 20, w / 2, 100)},
      {{{"right", 10}, {"bottom", 10}, {"width", 100}, {"height", 50}}, CGRectMake(w - 110, h - 60, 100, 50)},
      {{{"left", 10}, {"right", 10}, {"top", "auto"}, {"height", 50}}, CGRectMake(10, 0, w - 20, 50)},
  };
  for (const auto& c : cases) {
    auto view = place(c.styles);
    EXPECT_EQ(view->frame(), c.frame) << c.styles.dump();
  }
  auto view = place({{"opacity", 0.5}, {"backgroundColor", "#FF0000"}});
  EXPECT_DOUBLE_EQ(view->alpha(), 0.5);
  // Styles that are not an object become an empty one, and the earlier background colour goes away
  // with them.
  view->setOptions("no dictionary");
  EXPECT_EQ(view->options(), json::object());
  EXPECT_FALSE(view->backgroundColor());
}

TEST_F(ZPNativeViewTest, ItemsWithAnIdAreReplacedClearedResetAndRestored) {
  auto view = place({{"width", 100}, {"height", 100}});
  view->drawRect({{"width", 10}, {"height", 10}}, "#000", "a");
  // Without an id this item can only be removed by its rectangle or by a reset.
  view->drawRect({{"left", 50}, {"width", 10}, {"height", 10}}, "#000", std::nullopt);
  view->drawText("t", false, {{"left", 20}, {"width", 10}, {"height", 10}}, nullptr, "a");  // replaces "a" in place
  auto kinds = [&] {
    std::string out;
    for (const auto& item : view->TEST_items()) out += item["kind"].get<std::string>() + " ";
    return out;
  };
  EXPECT_EQ(kinds(), "text rect ");
  // The rect (x 50 to 60) lies wholly inside x 40 to 70 and goes; the text (x 20 to 30) is outside
  // and stays.
  view->clearRect({{"left", 40}, {"width", 30}, {"height", 30}}, std::nullopt);  // takes the rect inside
  EXPECT_EQ(kinds(), "text ");
  view->resetDraw();
  EXPECT_EQ(kinds(), "");
  // Only what the reset took comes back; the rect removed earlier by clearRect does not.
  view->restore();
  EXPECT_EQ(kinds(), "text ");
  // With an id the item is found by that alone, so the rectangle may be null.
  view->clearRect(nullptr, "a");
  EXPECT_EQ(kinds(), "");
}

TEST_F(ZPNativeViewTest, TouchesReachTheListenersUnlessTheViewLetsThemThrough) {
  auto context = std::make_shared<RecordingContext>();
  auto view = place({{"left", 0}, {"top", 100}, {"width", 100}, {"height", 100}});
  view->setContext(context);
  view->addEvent("click", "c1", "p1");
  view->addEvent("click", "c2", "p2");
  view->setEvent("touchstart", "s1", "p1");
  // Taps use screen coordinates: (30, 150) is (30, 50) in a view whose top is at 100.
  Device::current().touchscreen().tap({30, 150});
  runUntilIdle();
  // One touchstart answer comes first, then one click answer per listener in the order they were
  // added.
  ASSERT_EQ(context->answers.size(), 3u);
  EXPECT_EQ(context->answers[0].substr(0, 6), "p1 s1 ");
  // Cuts off the 6 characters of "p1 c1 " in front and the 5 of " kept" behind, 11 in all, leaving
  // the JSON.
  const auto click = json::parse(context->answers[1].substr(6, context->answers[1].size() - 11));
  EXPECT_EQ(click["type"], "click");
  EXPECT_EQ(click["clientX"], 30);
  EXPECT_EQ(click["clientY"], 50);
  EXPECT_EQ(click["screenY"], 150);
  EXPECT_EQ(click["target"], (json{{"id", "js1"}, {"uuid", "v1"}}));
  EXPECT_EQ(context->answers[2].substr(0, 6), "p2 c2 ");

  context->answers.clear();
  // The missing "left" and "top" count as 0, so only the view's upper left 50x50 takes touches.
  // The tap below lands at (80, 80) in the view.
  view->setTouchEventRect({{"width", 50}, {"height", 50}});
  Device::current().touchscreen().tap({80, 180});  // outside the rect: passes
  runUntilIdle();
  EXPECT_TRUE(context->answers.empty());
  // Lifting the limit first makes interceptTouchEvent(false) the only reason for the next tap to
  // go unanswered.
  view->setTouchEventRect(nullptr);
  view->interceptTouchEvent(false);
  Device::current().touchscreen().tap({30, 150});
  runUntilIdle();
  EXPECT_TRUE(context->answers.empty());
}

TEST_F(ZPNativeViewTest, InputControlsTakeFocusTextAndAnswerTheirCallbacks) {
  auto context = std::make_shared<RecordingContext>();
  auto view = place({{"left", 0}, {"top", 0}, {"width", 200}, {"height", 100}});
  view->setContext(context);
  // No "onBlur" is given, so losing the focus later adds no answer to the two expected at the end.
  view->newInputControl({{"left", 10}, {"top", 10}, {"width", 100}, {"height", 30}},
                        {{"placeholder", "Name"}, {"type", "password"}, {"onFocus", "f"}, {"onComplete", "done"},
                         {"wid", "p1"}},
                        "in1");
  auto control = view->inputControlById("in1");
  ASSERT_TRUE(control);
  EXPECT_EQ(control->frame(), CGRectMake(10, 10, 100, 30));
  EXPECT_TRUE(control->slaveView()->isSecureTextEntry());
  EXPECT_FALSE(control->isFocused());
  control->setFocus(true);
  EXPECT_TRUE(control->isFocused());
  // The newline completes the input: it drops the focus and does not become part of the text.
  Device::current().keyboard().type("Ada\n");
  runUntilIdle();
  EXPECT_EQ(control->slaveView()->text(), "Ada");
  EXPECT_FALSE(control->isFocused());
  // Object keys are dumped in alphabetical order, which fixes these strings. "value" is the text
  // at the time of the event, so it is still empty on focus.
  EXPECT_EQ(context->answers, (std::vector<std::string>{
                                  R"(p1 f {"id":"in1","type":"focus","value":""} kept)",
                                  R"(p1 done {"id":"in1","type":"complete","value":"Ada"} kept)",
                              }));
}
