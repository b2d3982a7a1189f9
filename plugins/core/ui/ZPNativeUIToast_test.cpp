/*
 * Sends toast calls the way a page does and checks the native toast that results. The tests issue
 * calls through the fixture, take the plugin's current toast and read its settings, text, icon,
 * place in the view tree or pixels. Time is advanced by hand on top of what the call helper itself
 * spends, so the timing checks depend on the order of calls and reads. The system version and the
 * icon files are set up before the toast they affect.
 */
#include <gtest/gtest.h>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/OutsidePaths.h"

#include "platform/core/widgets/H5XUIToast.h"
#include "platform/core/widgets/H5XUIToastWindow.h"
#include "platform/device/Device.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIViewRenderer.h"
#include "platform/ui/UIWindow.h"
#include "plugins/core/ui/NativeUIFixture.h"
#include "plugins/core/ui/ZPNativeUI.h"

using json = nlohmann::json;

namespace {
class ZPNativeUIToastTest : public NativeUIFixture {
 protected:
  // The returned pointer shares ownership, so a test can go on reading a toast after it has left
  // its superview or after a later call has made another toast current.
  std::shared_ptr<H5XUIToast> toastWith(const json& options) {
    call("toast", json{nullptr, {"Hello", options}});
    return plugin()->curToast();
  }
};

// What the toast's settings read, as one text.
std::string settings(const H5XUIToast& t) {
  // Putting these settings in one text lets a single comparison catch an option that disturbs an
  // unrelated setting. The JSON object sorts its keys, which is why the expected text starts with
  // align although rich is written first.
  json s = {{"rich", t.isRichText()},
            {"hide", t.autoHideTime()},
            {"align", t.alignment() ? json(*t.alignment()) : json(nullptr)},
            {"valign", t.verticalAlignment()},
            {"layout", t.layoutMode()},
            {"size", {t.imageSize().width, t.imageSize().height}},
            {"bk", t.bkColor().CSSColor()}};
  return s.dump();
}
}  // namespace

TEST_F(ZPNativeUIToastTest, OptionsReachTheToastAsMapped) {
  const std::string defaults =
      R"x({"align":null,"bk":"rgba(0,0,0,0.8)","hide":2.0,"layout":0,"rich":false,"size":[0.0,0.0],"valign":1})x";
  // A merge patch replaces just the keys it names and takes arrays whole: a patch with hide 3.5
  // gives the defaults with that one value changed. A null in a patch would remove the key instead
  // of setting it.
  auto with = [&](const char* change) {
    json s = json::parse(defaults);
    s.merge_patch(json::parse(change));
    return s.dump();
  };
  struct Case {
    json options;
    std::string expected;
  };
  // Option words match in either case, so "LONG" gives 3.5 seconds. A value of the wrong kind or
  // an unknown word falls back to the default: duration 5 stays at 2.0, and "nonsense" keeps the
  // translucent black. Icon sizes accept "20px" and plain 30, while "50%" and "x" both read as 0.
  const std::vector<Case> cases = {
      {json::object(), defaults},
      {"not options", defaults},
      {{{"type", "RichText"}}, with(R"({"rich": true})")},
      {{{"type", "text"}}, defaults},
      {{{"duration", "LONG"}}, with(R"({"hide": 3.5})")},
      {{{"duration", "short"}}, defaults},
      {{{"duration", 5}}, defaults},
      {{{"align", "Left"}}, with(R"({"align": false})")},
      {{{"align", "right"}}, with(R"({"align": true})")},
      {{{"align", "middle"}}, defaults},
      {{{"verticalAlign", "TOP"}}, with(R"({"valign": 3})")},
      {{{"verticalAlign", "center"}}, with(R"({"valign": 2})")},
      {{{"verticalAlign", "bottom"}}, defaults},
      {{{"style", "Inline"}}, with(R"({"layout": 1})")},
      {{{"style", "block"}}, defaults},
      {{{"iconWidth", "20px"}, {"iconHeight", 30}}, with(R"({"size": [20.0, 30.0]})")},
      {{{"iconWidth", "50%"}, {"iconHeight", "x"}}, defaults},
      {{{"background", "#ff0000"}}, with(R"({"bk": "#ff0000"})")},
      {{{"background", "nonsense"}}, defaults},
      {{{"background", 255}}, defaults},
  };
  for (const auto& c : cases) {
    auto toast = toastWith(c.options);
    ASSERT_TRUE(toast) << c.options;
    EXPECT_EQ(settings(*toast), c.expected) << c.options;
    EXPECT_EQ(toast->superview(), window) << c.options;
  }
}

TEST_F(ZPNativeUIToastTest, ToastCarriesThePagesTextIconAndContext) {
  writePNG("icon.png", 8, 6, {0, 0, 255, 255});
  call("toast", json{nullptr, {"Saved &amp; synced<br/>twice", {{"type", "richtext"}, {"icon", "_www/icon.png"},
                                                                  {"richTextStyle", {{"align", "left"}}}}}});
  auto toast = plugin()->curToast();
  ASSERT_TRUE(toast);
  // The label keeps the markup as the page sent it; decoding the entity and turning the break into
  // a newline happen in the displayed text alone.
  EXPECT_EQ(toast->labelText(), "Saved &amp; synced<br/>twice");
  EXPECT_EQ(toast->displayedText(), "Saved & synced\ntwice");
  EXPECT_EQ(toast->richTextStyle(), json({{"align", "left"}}));
  EXPECT_EQ(toast->jsContextWebviewId(), "p1");
  ASSERT_TRUE(toast->iconImage());
  EXPECT_EQ(toast->iconImage()->size().width, 8);
  // A missing icon file gives no icon; the toast still shows.
  call("toast", json{nullptr, {"Plain", {{"icon", "_www/none.png"}}}});
  ASSERT_TRUE(plugin()->curToast());
  EXPECT_FALSE(plugin()->curToast()->iconImage());
  EXPECT_EQ(plugin()->curToast()->displayedText(), "Plain");
  // A rich-text style of the wrong kinds is ignored.
  for (const json& style : {json{{"align", 5}}, json{{"align", nullptr}}, json("left"), json::array()}) {
    call("toast", json{nullptr, {"Rich", {{"type", "richtext"}, {"richTextStyle", style}}}});
    ASSERT_TRUE(plugin()->curToast()) << style;
    EXPECT_EQ(plugin()->curToast()->labelText(), "Rich") << style;
  }
}

TEST_F(ZPNativeUIToastTest, ToastHidesItselfAfterItsTime) {
  struct Case {
    json options;
    double seconds;
  };
  for (const auto& c : {Case{{{"duration", "long"}}, 3.5}, Case{json::object(), 2.0}}) {
    auto toast = toastWith(c.options);  // 0.35 s have passed since the show
    ASSERT_TRUE(toast);
    // For the long toast this advances 3.1 s, which makes 3.45 s since the show, just short of
    // 3.5. The 0.1 s that follows makes 3.55 and crosses the limit. The default toast is read at
    // 1.95 and 2.05 s in the same way.
    advance(c.seconds - 0.35 - 0.05);
    EXPECT_TRUE(toast->isShowing()) << c.options;
    EXPECT_EQ(toast->superview(), window) << c.options;
    advance(0.1);
    EXPECT_FALSE(toast->isShowing()) << c.options;
    advance(0.25);  // the fade
    EXPECT_FALSE(toast->superview()) << c.options;
  }
}

TEST_F(ZPNativeUIToastTest, ASnapshotShowsTheToast) {
  auto toast = toastWith({{"background", "#ff0000"}, {"verticalAlign", "center"}});
  ASSERT_TRUE(toast);
  const CGRect f = toast->frame();
  EXPECT_NEAR(f.origin.y + f.size.height / 2, window->bounds().size.height / 2, 1);
  auto shot = UIViewRenderer::renderScreen(1);
  ASSERT_TRUE(shot);
  // The opaque red makes an exact colour comparison possible, which the translucent default
  // background would not.
  EXPECT_EQ(shot->pixelAt(int(f.origin.x + 4), int(f.origin.y + f.size.height / 2)),
            (std::array<uint8_t, 4>{255, 0, 0, 255}));
  // Outside the box the screen is as before.
  EXPECT_NE(shot->pixelAt(int(f.origin.x - 4), int(f.origin.y + f.size.height / 2)),
            (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(ZPNativeUIToastTest, CloseToastHidesOnlyTheLatest) {
  auto first = toastWith(json::object());
  auto second = toastWith(json::object());
  ASSERT_TRUE(first && second);
  // Both toasts are up at this point, and the second is the plugin's current one.
  call("closeToast", json::array());
  EXPECT_FALSE(second->isShowing());
  EXPECT_FALSE(second->superview());
  EXPECT_TRUE(first->isShowing());
}

TEST_F(ZPNativeUIToastTest, OlderSystemsShowTheToastInAWindowOfItsOwn) {
  auto profile = Device::current().profile();
  profile.systemVersion = "7.1";
  // The profile must be in place before the toast call, because the kind of toast is settled when
  // it is made.
  Device::current().setProfile(profile);
  auto toast = std::dynamic_pointer_cast<H5XUIToastWindow>(toastWith({{"duration", "long"}}));
  ASSERT_TRUE(toast);
  ASSERT_TRUE(toast->toastWindow());
  EXPECT_EQ(toast->superview(), toast->toastWindow());
  EXPECT_FALSE(toast->toastWindow()->isHidden());
  EXPECT_EQ(toast->autoHideTime(), 3.5);
  // With the 0.35 s the call has used, 3.85 s have passed, enough for the 3.5 s on screen and the
  // 0.25 s fade. The window has to go along with the toast.
  advance(3.5);
  EXPECT_FALSE(toast->isShowing());
  EXPECT_FALSE(toast->toastWindow());
  EXPECT_FALSE(toast->superview());
}

TEST_F(ZPNativeUIToastTest, AnIconOutsideWhatPagesMayReadIsNotShown) {
  // The bytes come from a valid PNG, so a missing icon below cannot be explained by a picture that
  // fails to decode.
  const auto png = readFileBytes(writePNG("icon.png", 8, 6, {0, 0, 255, 255})).value();
  TempDir work;
  OutsidePaths outside(work.path(), sandbox.path(), "icon.png", std::string(png.begin(), png.end()));
  for (const auto& path : outside.pagePaths()) {
    call("toast", json{nullptr, {"Plain", {{"icon", path}}}});
    ASSERT_TRUE(plugin()->curToast()) << path;
    EXPECT_FALSE(plugin()->curToast()->iconImage()) << path;
  }
}
