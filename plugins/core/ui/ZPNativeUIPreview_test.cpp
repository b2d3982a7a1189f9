/*
 * Checks the image preview on the live view object: how the page's options reach the slider, what
 * a long press answers, and how the preview goes away. Tests open it through preview(), which
 * sends the call and then reads the plugin's imageSliderView(). That pointer is null when nothing
 * was shown and expires once the view has left the screen and no test holds it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/nview/ZPNativeImageSliderView.h"
#include "platform/device/Device.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIWindow.h"
#include "plugins/core/ui/NativeUIFixture.h"
#include "plugins/core/ui/ZPNativeUI.h"

using json = nlohmann::json;

namespace {
class ZPNativeUIPreviewTest : public NativeUIFixture {
 protected:
  // Slot 0 is not used by the preview, so it stays null. Without cb the callback slot is null as
  // well and no id is filed.
  std::shared_ptr<ZPNativeImageSliderView> preview(const json& images, const json& options, const json& cb = nullptr) {
    call("previewImage", json{nullptr, {images, options, cb}});
    return plugin()->imageSliderView();
  }
  // Holds for one second at the middle of the window, which the preview covers.
  void longPressMiddle() {
    const auto b = window->bounds();
    Device::current().touchscreen().longPress({b.size.width / 2, b.size.height / 2}, 1.0);
    runUntilIdle();
  }
};

std::vector<std::string> urls(const ZPNativeImageSliderView& slider) {
  std::vector<std::string> out;
  for (size_t i = 0; i < slider.numberOfImages(); ++i) out.push_back(slider.urlAtIndex(i));
  return out;
}
}  // namespace

TEST_F(ZPNativeUIPreviewTest, ListsItsImagesWithTheIndicatorValues) {
  struct Case {
    json images;
    json options;
    std::vector<std::string> urls;
    int64_t indicator;
  };
  // A single text and a list with one text give the same result. The last case passes the number 2
  // rather than a text: it is not taken as the indicator value and falls back to 1.
  const std::vector<Case> cases = {
      {"_www/a.png", json::object(), {"_www/a.png"}, 1},
      {{"_www/a.png", "_www/b.png"}, {{"indicator", "none"}}, {"_www/a.png", "_www/b.png"}, 0},
      {{"_www/a.png", "_www/b.png"}, {{"indicator", "number"}}, {"_www/a.png", "_www/b.png"}, 2},
      {{"_www/a.png"}, {{"indicator", "default"}}, {"_www/a.png"}, 1},
      {{"_www/a.png"}, {{"indicator", 2}}, {"_www/a.png"}, 1},
  };
  for (const auto& c : cases) {
    auto slider = preview(c.images, c.options);
    ASSERT_TRUE(slider) << c.images;
    EXPECT_EQ(urls(*slider), c.urls) << c.images;
    EXPECT_EQ(slider->indicator(), c.indicator) << c.options;
    EXPECT_TRUE(slider->fullscreen());
    EXPECT_TRUE(slider->isPreviewImage());
    EXPECT_TRUE(slider->itemsCanZooming());
    EXPECT_EQ(slider->belongTo(), 2);
    EXPECT_EQ(slider->frame(), window->bounds());
    // Takes each preview off the window, so that the next case starts with none on screen.
    slider->removeFromSuperview();
  }
}

TEST_F(ZPNativeUIPreviewTest, OptionsSetTheStartBackgroundAndLoop) {
  writePNG("a.png", 20, 10, {255, 0, 0, 255});
  writePNG("b.png", 20, 10, {0, 255, 0, 255});
  // "c.png" is never written, so the list holds three images of which two can load.
  auto slider = preview(json{"_www/a.png", "_www/b.png", "_www/c.png"},
                        {{"current", 1}, {"background", "#336699"}, {"loop", true}, {"indicator", "number"}});
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->currentIndex(), 1);
  // The index counts from 0 and the shown text from 1: index 1 of three images reads "2/3".
  EXPECT_EQ(slider->indicatorText(), "2/3");
  EXPECT_TRUE(slider->loop());
  EXPECT_EQ(slider->sliderBgColor().CSSColor(), "#336699");
  // Decoded off the main thread; the missing file stays empty.
  ASSERT_TRUE(slider->imageAtIndex(0));
  EXPECT_EQ(slider->imageAtIndex(1)->size().width, 20);
  EXPECT_FALSE(slider->imageAtIndex(2));
  auto plain = preview("_www/a.png", json::object());
  // Without a "background" option the preview is black.
  EXPECT_EQ(plain->sliderBgColor(), UIColor::blackColor());
  EXPECT_FALSE(plain->loop());
  EXPECT_EQ(plain->currentIndex(), 0);
}

TEST_F(ZPNativeUIPreviewTest, LongPressAnswersKeptAndAgainOnTheNextPress) {
  const std::string path = writePNG("a.png", 20, 10, {255, 0, 0, 255});
  auto slider = preview(json{"_www/a.png"}, json::object(), "lp");
  ASSERT_TRUE(slider);
  longPressMiddle();
  // The url is the text the page passed in, and the path is the file the slider resolved it to.
  const json answer = {{"index", 0}, {"url", "_www/a.png"}, {"path", slider->pathAtIndex(0)}};
  EXPECT_EQ(answersTo("lp"), std::vector<json>{answer});
  EXPECT_TRUE(keptLast("lp"));
  EXPECT_EQ(std::filesystem::weakly_canonical(slider->pathAtIndex(0)), std::filesystem::weakly_canonical(path));
  // The same callback answers again because the first answer was sent as kept.
  longPressMiddle();
  EXPECT_EQ(answersTo("lp"), (std::vector<json>{answer, answer}));
  // The preview stays up through long presses.
  EXPECT_TRUE(slider->superview());
}

// longPressForIndex finds no filed id and returns, so the press sends no answer on any callback.
TEST_F(ZPNativeUIPreviewTest, LongPressWithoutACallbackAnswersNothing) {
  auto slider = preview("_www/a.png", json::object());
  ASSERT_TRUE(slider);
  longPressMiddle();
  EXPECT_TRUE(answers().empty());
}

TEST_F(ZPNativeUIPreviewTest, ClosingOrTappingTakesThePreviewDown) {
  auto slider = preview("_www/a.png", json::object());
  ASSERT_TRUE(slider);
  call("closePreviewImage", json::array());
  // The close action has taken the view down by the time the call returns, while the tap below
  // needs time to run its course.
  EXPECT_FALSE(slider->superview());
  auto tapped = preview("_www/a.png", json::object());
  const auto b = window->bounds();
  Device::current().touchscreen().tap({b.size.width / 2, b.size.height / 2});
  advance(0.5);
  EXPECT_FALSE(tapped->superview());
  // Nothing but the test keeps a preview that went.
  slider.reset();
  tapped.reset();
  EXPECT_FALSE(plugin()->imageSliderView());
}

// Goes through the ways to end up with no image: an empty list, a value that is neither text nor
// list, a list without texts, and parameters that are not a list.
TEST_F(ZPNativeUIPreviewTest, NoImagesShowsNothing) {
  EXPECT_FALSE(preview(json::array(), json::object()));
  EXPECT_FALSE(preview(42, json::object()));
  // Two entries do reach the slider here, but neither is a text. previewImage leaves when the
  // slider counts no images, before it stores the pointer.
  EXPECT_FALSE(preview(json{42, nullptr}, json::object()));
  call("previewImage", json{nullptr, "not a list"});
  EXPECT_FALSE(plugin()->imageSliderView());
}
