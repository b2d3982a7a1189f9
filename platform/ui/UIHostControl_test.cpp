// The device lines of the host protocol, through the app binary as the demo runs it.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using Lines = std::vector<std::string>;

namespace {
// Runs all the calls in one app process and returns the lines it printed. The check is an EXPECT
// because gtest's fatal ASSERT macros work only in functions that return void.
Lines runApp(const TempDir& dir, const Lines& calls) {
  auto run = runHost(dir.file("sandbox"), calls);
  EXPECT_EQ(run.exitCode, 0);
  return run.lines;
}

// Gives the first decoded frame, or null when decoding fails, so callers assert the result before
// reading pixels.
std::shared_ptr<CGImage> readPNG(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto decoded = CGImage::decode(data, false);
  return decoded ? decoded->frames[0] : nullptr;
}
}  // namespace

// The three calls share one run, so the second snapshot shows the screen after the turn. Paths go
// through dump so that they are escaped as JSON requires.
TEST(UIHostControl, SnapshotsFollowTheRotation) {
  TempDir dir;
  using ordered = nlohmann::ordered_json;
  const std::string portraitPath = dir.file("portrait.png"), landscapePath = dir.file("landscape.png");
  auto out = runApp(dir, {
                             ordered{{"snapshot", portraitPath}}.dump(),
                             R"({"rotate": 3})",
                             ordered{{"snapshot", landscapePath}, {"scale", 2}}.dump(),
                         });
  ASSERT_EQ(out.size(), 3u);
  // Without a "scale" one pixel stands for one point, so the size is the portrait screen's 390 by
  // 844.
  EXPECT_EQ(out[0], (ordered{{"snapshot", portraitPath}, {"width", 390}, {"height", 844}}.dump()));
  // The rotate branch of serve leaves its answer empty; this line is the event that the turn
  // itself sends out.
  EXPECT_EQ(out[1], R"({"sysEvent":11,"object":3,"to":"instance"})");
  // The turn swaps the sides and the scale doubles them: 844 * 2 = 1688 and 390 * 2 = 780.
  EXPECT_EQ(out[2], (ordered{{"snapshot", landscapePath}, {"width", 1688}, {"height", 780}}.dump()));
  auto portrait = readPNG(portraitPath);
  ASSERT_TRUE(portrait);
  EXPECT_EQ(portrait->pixelAt(200, 400), (std::array<uint8_t, 4>{255, 255, 255, 255}));  // the app's white view
  auto landscape = readPNG(landscapePath);
  ASSERT_TRUE(landscape);
  // At scale 2 this pixel is the point (800, 350), far beyond the portrait width of 390, so it is
  // white only if the root view grew with the turn.
  EXPECT_EQ(landscape->pixelAt(1600, 700), (std::array<uint8_t, 4>{255, 255, 255, 255}));  // the root filled the turn
}

// The first tap is valid and shows that success prints nothing: 12 calls give 11 answers. The
// remaining calls each fail a different check, and the app must keep serving after every error and
// still exit with 0.
TEST(UIHostControl, BadDeviceLinesAreAnsweredWithErrors) {
  TempDir dir;
  auto out = runApp(dir, {
                             R"({"tap": {"point": [20, 20]}})",
                             R"({"tap": {"title": "Nowhere"}})",
                             R"({"tap": {"point": [1]}})",
                             R"({"tap": "OK"})",
                             R"({"type": "hello"})",
                             R"({"type": 5})",
                             R"({"rotate": 0})",
                             R"({"drag": [[0, 0]]})",
                             R"({"pinch": {"center": [1, 1], "from": 0, "to": 10}})",
                             R"({"twist": {"center": [1, 1]}})",
                             R"({"snapshot": ""})",
                             R"({"snapshot": "/no/such/folder/x.png"})",
                         });
  // The answers come in the order of the calls, starting with the second. "hello" passes the type
  // check and fails for want of focus, while 5 is refused before focus matters. The last path is
  // well formed, so its error comes from writing the file.
  EXPECT_EQ(out, (Lines{
                     R"({"error":"nothing on screen shows \"Nowhere\""})",
                     R"({"error":"\"point\" takes [x, y]"})",
                     R"({"error":"a touch takes {\"point\": [x, y]} or {\"title\": TEXT}"})",
                     R"({"error":"no text input has focus"})",
                     R"({"error":"\"type\" takes the text to type"})",
                     R"({"error":"\"rotate\" takes an orientation: 1 portrait, 2 upside down, 3 landscape right, 4 landscape left"})",
                     R"({"error":"\"drag\" takes a list of at least two [x, y]"})",
                     R"({"error":"\"pinch\" takes {\"center\": [x, y], \"from\": DISTANCE, \"to\": DISTANCE}"})",
                     R"({"error":"\"twist\" takes {\"center\": [x, y], \"degrees\": ANGLE}"})",
                     R"({"error":"\"snapshot\" takes the PNG file to write"})",
                     R"({"error":"cannot write snapshot /no/such/folder/x.png"})",
                 }));
}

// The two valid keyboard lines answer nothing, the second by clearing the height with null, so 9
// calls give 7 answers.
TEST(UIHostControl, PasteCompositionAndKeyboardLines) {
  TempDir dir;
  auto out = runApp(dir, {
                             R"({"keyboard": {"language": "zh-Hans", "height": 300}})",
                             R"({"keyboard": {"height": null}})",
                             R"({"paste": "abc"})",
                             R"({"compose": "ni"})",
                             R"({"commit": "你"})",
                             R"({"paste": 1})",
                             R"({"keyboard": {"language": ""}})",
                             R"({"keyboard": {"height": -1}})",
                             R"({"keyboard": 3})",
                         });
  // The app has no focused text input here, so the three valid texts get as far as the input
  // method and are turned down there. The number 1 is refused earlier, by its type. The last three
  // are an empty language, a negative height and a value that is no object, which share one usage
  // text.
  EXPECT_EQ(out, (Lines{
                     R"({"error":"no text input has focus"})",
                     R"({"error":"no text input has focus"})",
                     R"({"error":"no text input has focus"})",
                     R"({"error":"\"paste\" takes a text"})",
                     R"({"error":"\"keyboard\" takes {\"language\": TEXT, \"height\": POINTS}"})",
                     R"({"error":"\"keyboard\" takes {\"language\": TEXT, \"height\": POINTS}"})",
                     R"({"error":"\"keyboard\" takes {\"language\": TEXT, \"height\": POINTS}"})",
                 }));
}
