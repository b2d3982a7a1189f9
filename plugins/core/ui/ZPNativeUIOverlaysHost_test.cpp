// Toasts, the image preview, menus and waiting views through the app binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/ui/UIImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {
// Builds one line of the host script. A sync call is answered by a line with a "sync" text, as the
// waiting test checks, and the others answer through callback ids found in their args.
json call(const std::string& page, const std::string& action, const json& args, bool sync = false) {
  return {{"page", page}, {"feature", "NativeUI"}, {"action", action}, {"sync", sync}, {"args", args}};
}

// Reduces the host's output to the answers of one callback, in the order they came. Lines without
// a "callback" key count as "" and are passed over. A matching line must carry both "message" and
// "keepCallback", since they are read from a const object without a check.
std::vector<json> answersWithKeepFlagTo(const std::vector<json>& lines, const std::string& callbackId) {
  std::vector<json> out;
  for (const auto& l : lines)
    if (l.value("callback", "") == callbackId) out.push_back({{"message", l["message"]}, {"kept", l["keepCallback"]}});
  return out;
}

// A bundle with the native UI feature and one red picture, "_www/red.png".
std::string makeBundle(TempDir& dir) {
  // Has to come first: a file stream does not create missing directories, and it also brings the
  // bundle root into being.
  std::filesystem::create_directories(dir.file("www"));
  std::ofstream(dir.file("app.json")) << R"({"id": "vx.overlays", "name": "Overlays"})";
  std::ofstream(dir.file("features.json")) << R"({"NativeUI": "ZPNativeUI"})";
  std::ofstream(dir.file("www/index.html")) << "<html></html>";
  std::vector<uint8_t> pixels;
  // Four bytes a pixel, red and fully opaque, so 16 * 16 pixels make 1024 bytes.
  for (int i = 0; i < 16 * 16; ++i) pixels.insert(pixels.end(), {255, 0, 0, 255});
  auto png = UIImagePNGRepresentation(*UIImage::imageWithCGImage(CGImage::withPixels(16, 16, pixels)));
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before the
  // host opens the picture.
  std::ofstream(dir.file("www/red.png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                 std::streamsize(png.size()));
  return dir.path();
}
}  // namespace

TEST(ZPNativeUIOverlaysHost, ToastShowsInTheSnapshotAndHidesAfterItsTime) {
  TempDir sandbox;
  const std::string shown = sandbox.file("shown.png"), gone = sandbox.file("gone.png");
  auto lines = runHostJSON(sandbox.path(), {
      call("main", "toast", json{nullptr, {"Hello", {{"duration", "long"}, {"background", "#0000ff"},
                                                     {"verticalAlign", "top"}}}}),
      {{"snapshot", shown}}, {{"advance", 3.4}}, {{"snapshot", sandbox.file("still.png")}},
      {{"advance", 0.4}}, {{"snapshot", gone}},
  });
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
  ASSERT_FALSE(lines.empty());
  // The toast's own line comes first in the output. Its 0 is the value that "top" turns into.
  EXPECT_EQ(lines[0], json({{"toast", "Hello"}, {"verticalAlignment", 0}}));
  // Counts the rows whose pixel, 20 to the left of the middle, is exactly opaque blue; blended
  // colours do not count. A snapshot that can't be loaded gives -1, which fails the "more than 10"
  // checks and the "equals 0" check alike.
  auto blueRows = [](const std::string& file) {
    auto image = UIImage::imageWithContentsOfFile(file);
    if (!image) return -1;
    auto pixels = image->CGImage();
    int rows = 0;
    for (int y = 0; y < pixels->height(); ++y)
      if (pixels->pixelAt(pixels->width() / 2 - 20, y) == std::array<uint8_t, 4>{0, 0, 255, 255}) ++rows;
    return rows;
  };
  EXPECT_GT(blueRows(shown), 10);
  EXPECT_GT(blueRows(sandbox.file("still.png")), 10);
  EXPECT_EQ(blueRows(gone), 0);
}

// Presses twice while the preview is up and once after it was closed. The exact count of two
// answers therefore proves both that the callback outlives its first answer and that a closed
// preview stays silent.
TEST(ZPNativeUIOverlaysHost, PreviewAnswersEveryLongPressKept) {
  TempDir sandbox, bundle;
  const std::string bundlePath = makeBundle(bundle);
  const json press = {{"longPress", {{"point", {195, 400}}}}, {"seconds", 1}};
  auto lines = runHostJSON(sandbox.path(), {
      call("main", "previewImage", json{nullptr, {{"_www/red.png"}, {{"indicator", "number"}}, "lp"}}),
      {{"advance", 0.5}}, press, press,
      call("main", "closePreviewImage", json::array()), {{"advance", 0.5}}, press,
  }, bundlePath);
  // Covers the third press too: pressing where no preview is left is not an error for the host.
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
  auto answers = answersWithKeepFlagTo(lines, "lp");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], answers[1]);
  EXPECT_EQ(answers[0]["kept"], true);
  EXPECT_EQ(answers[0]["message"]["index"], 0);
  EXPECT_EQ(answers[0]["message"]["url"], "_www/red.png");
  // The two paths may spell the same file differently, for instance through a symbolic link to the
  // temporary directory, so they are compared in canonical form.
  EXPECT_EQ(std::filesystem::weakly_canonical(answers[0]["message"]["path"].get<std::string>()),
            std::filesystem::weakly_canonical(bundle.file("www/red.png")));
}

// Shows the menu three times, because each tap or hideMenu takes it down. The single answer
// expected for each id also proves that a header tap does not answer the item callback and that
// hideMenu answers neither.
TEST(ZPNativeUIOverlaysHost, MenuAnswersHeaderAndItemTaps) {
  TempDir sandbox;
  const json menu = call("main", "showMenu", json{nullptr, {{{"title", "Menu"}, {"__vexo__onclickCallbackId", "h"}},
                                                            {{{"title", "First"}}, {{"title", "Second"}, {"checked", true}}},
                                                            "i"}});
  auto lines = runHostJSON(sandbox.path(), {
      menu, {{"tap", {{"title", "Second"}}}}, menu, {{"tap", {{"title", "Menu"}}}},
      menu, call("main", "hideMenu", json::array()), {{"tap", {{"title", "First"}}}},
  });
  // Items count from 0, so "Second" answers index 1. The header's answer below carries an empty
  // object instead.
  EXPECT_EQ(answersWithKeepFlagTo(lines, "i"), std::vector<json>{json({{"message", {{"index", 1}}}, {"kept", true}})});
  EXPECT_EQ(answersWithKeepFlagTo(lines, "h"), std::vector<json>{json({{"message", json::object()}, {"kept", true}})});
  // After hideMenu nothing shows "First" any more.
  ASSERT_FALSE(lines.empty());
  // The last step taps "First", so its failure has to be the last line of the output.
  EXPECT_TRUE(lines.back().contains("error")) << lines.back();
}

// Each page opens a waiting view with its own callback, then "other" closes once and both are
// answered. The two closes that follow find nothing to close, so a second answer on "w1" or "w2"
// would break the exact comparisons.
TEST(ZPNativeUIOverlaysHost, OneCloseWaitingAnswersEveryPageOnce) {
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), {
      call("main", "WaitingView", json{"v1", {"Loading...", json::object(), "w1"}}),
      call("other", "WaitingView", json{"v2", {"Saving...", json::object(), "w2"}}),
      call("other", "closeWaiting", json::array()),
      call("main", "WaitingView_close", json::array()),
      call("other", "closeWaiting", json::array()),
      call("main", "isTitlebarVisible", json::array(), true),
      call("main", "getTitlebarHeight", json::array(), true),
  });
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
  EXPECT_EQ(answersWithKeepFlagTo(lines, "w1"), std::vector<json>{json({{"message", 0}, {"kept", false}})});
  EXPECT_EQ(answersWithKeepFlagTo(lines, "w2"), std::vector<json>{json({{"message", 0}, {"kept", false}})});
  // Guards the indexing below, where size() - 2 would wrap round on a shorter list.
  ASSERT_GE(lines.size(), 2u);
  // The sync calls were sent last, so they fill the last two lines. Their results arrive as text:
  // "false" and "0", not a JSON boolean and number.
  EXPECT_EQ(lines[lines.size() - 2], json({{"page", "main"}, {"sync", "false"}}));
  EXPECT_EQ(lines.back(), json({{"page", "main"}, {"sync", "0"}}));
}
