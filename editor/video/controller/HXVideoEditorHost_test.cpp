// The video editor through the app binary: presented by the harness line, driven by taps,
// typing and the clock, its files read back with the media libraries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
// 390 x 844 points; the toolbar's main bar lies over the bottom inset of 34; the top bar's
// buttons in the 44 points under the top inset of 47.
constexpr double kMainBarY = 844 - 34 - 22;
// 47 + 22 = 69, the middle of the 44-point button row.
constexpr double kTopBarY = 47 + 22;

// Each test writes a script of JSON lines, runs the app on it in a sandbox inside its own
// temporary folder, and sorts the printed lines into states, reports and errors. Files can be put
// into the sandbox before the run and are still there to inspect after it.
class HXVideoEditorHostTest : public ::testing::Test {
 protected:
  // A grey 1280 x 720 video of `seconds`, five frames a second.
  std::string video(const std::string& name, int seconds = 2) {
    VideoFixture fixture;
    // The frame count follows from the length: 2 seconds make 10 frames.
    fixture.width = 1280, fixture.height = 720, fixture.fps = 5, fixture.frames = seconds * 5;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_TRUE(MediaFixtures::writeVideo(dir_.file(name), fixture));
    return dir_.file(name);
  }
  std::vector<json> run(const std::vector<json>& lines) { return runHostJSON(sandbox(), lines); }
  std::string sandbox() const { return dir_.file("sandbox"); }
  // Tests seed this folder before a run to see what an export removes, and list it afterwards.
  std::string exportFolder() const { return sandbox() + "/tmp/com.HXMediaEditing.video"; }
  // The options come in through `extra`, and the path is added under "video", so a "video" key in
  // the options would be overwritten.
  static json open(const std::string& path, json extra = json::object()) {
    extra["video"] = path;
    return {{"videoEditor", extra}};
  }
  static json state() { return {{"videoEditor", {{"state", true}}}}; }
  static json advance(double s) { return {{"advance", s}}; }
  static json tap(double x, double y) { return {{"tap", {{"point", {x, y}}}}}; }
  json snapshot(const std::string& name) { return {{"snapshot", dir_.file(name)}, {"scale", 1}}; }
  // Keeps the printed order, so index 0 is the first state asked for that was answered.
  static std::vector<json> states(const std::vector<json>& out) {
    std::vector<json> found;
    for (const auto& line : out)
      if (line.contains("videoEditor") && line["videoEditor"].contains("state")) found.push_back(line["videoEditor"]["state"]);
    return found;
  }
  static std::vector<json> reports(const std::vector<json>& out) {
    std::vector<json> found;
    for (const auto& line : out)
      if (line.contains("videoEditor") && line["videoEditor"].contains("report")) found.push_back(line["videoEditor"]);
    return found;
  }
  static std::vector<json> errors(const std::vector<json>& out) {
    std::vector<json> found;
    for (const auto& line : out)
      if (line.contains("error")) found.push_back(line);
    return found;
  }
  std::vector<std::string> exported() const {
    // A missing folder gives an empty list. Directory order is unspecified, so a test expecting
    // several names would have to sort them first.
    std::vector<std::string> names;
    if (fs::exists(exportFolder()))
      for (const auto& entry : fs::directory_iterator(exportFolder())) names.push_back(entry.path().filename().string());
    return names;
  }
  std::shared_ptr<CGImage> readPNG(const std::string& name) {
    std::ifstream file(dir_.file(name), std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto decoded = CGImage::decode(data, false);
    // Null when the picture does not decode, so callers assert on the result before reading
    // pixels.
    return decoded ? decoded->frames[0] : nullptr;
  }
  // Keeps the snapshots for a look when VEXO_KEEP_SNAPSHOTS names a folder.
  void keep(const std::string& name) {
    if (const char* folder = std::getenv("VEXO_KEEP_SNAPSHOTS"))
      std::system(("cp " + shellQuoted(dir_.file(name)) + " " + shellQuoted(folder)).c_str());
  }
  TempDir dir_;
};
}  // namespace

TEST_F(HXVideoEditorHostTest, OKWithoutAnEditReportsNothingAndWritesNoFile) {
  const auto path = video("plain.mp4");
  fs::create_directories(exportFolder());
  // Seeded before the run, to show that finishing without an edit does not clear the folder.
  std::ofstream(exportFolder() + "/earlier.mp4") << "kept";
  // Six tools: no tips over the editor.
  auto out = run({open(path, {{"operationType", 125}}), advance(1), state(), tap(370, kTopBarY), advance(1), state()});
  EXPECT_EQ(errors(out), std::vector<json>{});
  EXPECT_EQ(reports(out), (std::vector<json>{{{"report", "hx_VideoEditingController:didFinishPhotoEdit:"}, {"videoEdit", nullptr}}}));
  const auto s = states(out);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["open"], true);
  // 125 is 64 + 32 + 16 + 8 + 4 + 1: six bits set, hence six tool items.
  EXPECT_EQ(s[0]["toolItems"], 6);
  EXPECT_EQ(s[1]["open"], false) << "the delegate dismissed the editor";
  EXPECT_EQ(exported(), std::vector<std::string>{"earlier.mp4"}) << "no file written, none removed";
}

// The rate attribute alone counts as an edit, so OK exports a file here instead of reporting null.
TEST_F(HXVideoEditorHostTest, AnExportLeavesOnlyItsOwnFileWithTheResultReadFromIt) {
  const auto path = video("holiday.mov");
  fs::create_directories(exportFolder());
  // A leftover from an earlier export, which the new export is expected to remove.
  std::ofstream(exportFolder() + "/old_Edit1.mp4") << "old";
  // The clock is read before and after the run, because the exported name carries the time in
  // whole seconds. The comparisons below allow one second more on either side.
  const int64_t before = int64_t(std::time(nullptr));
  auto out = run({open(path, {{"operationType", 125}, {"attributes", {{"HXVideoEditRateAttributeName", 2}}}}), advance(1),
                  tap(370, kTopBarY),
                  advance(1)});
  const int64_t after = int64_t(std::time(nullptr));
  EXPECT_EQ(errors(out), std::vector<json>{});
  const auto r = reports(out);
  ASSERT_EQ(r.size(), 1u);
  ASSERT_TRUE(r[0]["videoEdit"].is_object()) << r[0];
  const auto names = exported();
  // One name means that the seeded old_Edit1.mp4 is gone and just the new file remains.
  ASSERT_EQ(names.size(), 1u);
  std::smatch seconds;
  ASSERT_TRUE(std::regex_match(names[0], seconds, std::regex("holiday_Edit([0-9]+)\\.mp4"))) << names[0];
  EXPECT_GE(std::stoll(seconds[1]), before - 1);
  EXPECT_LE(std::stoll(seconds[1]), after + 1);
  const std::string file = exportFolder() + "/" + names[0];
  EXPECT_EQ(r[0]["videoEdit"]["editFinalURL"], "file://" + file);
  auto probed = MediaFixtures::probe(file);
  ASSERT_TRUE(probed);
  // The reported length is held against the one measured in the file, so a value merely computed
  // from the source and the rate would have to match it too.
  EXPECT_NEAR(r[0]["videoEdit"]["duration"].get<double>(), probed->duration, 0.05);
  EXPECT_NEAR(probed->duration, 1.0, 0.1) << "two seconds at double rate";
  // The short side is 160 and the long side 160 * 1280 / 720 = 284.4, given as 285.
  EXPECT_EQ(r[0]["videoEdit"]["editPosterImage"], (json{285, 160}));
  // Only the shape is compared, 16 to 9, so the test does not depend on the preview's exact size.
  const auto preview = r[0]["videoEdit"]["editPreviewImage"];
  EXPECT_NEAR(preview[0].get<double>() / preview[1].get<double>(), 1280.0 / 720, 0.01) << "the file's first frame";
  EXPECT_EQ(r[0]["videoEdit"]["editData"], true);
}

TEST_F(HXVideoEditorHostTest, APortraitExportHasItsPictureAndPosterAndStaysUpright) {
  // 1080 pixels of BGRA do not end on the scaler's blocks: the result's first picture once
  // wrote past its buffer.
  VideoFixture fixture;
  // Five frames at five a second make one second of source, which the double rate halves.
  fixture.width = 1080, fixture.height = 1920, fixture.fps = 5, fixture.frames = 5, fixture.numbered = true;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir_.file("portrait.mp4"), fixture));
  auto out = run({open(dir_.file("portrait.mp4"), {{"operationType", 125}, {"attributes", {{"HXVideoEditRateAttributeName", 2}}}}),
                  advance(1), tap(370, kTopBarY), advance(1)});
  EXPECT_EQ(errors(out), std::vector<json>{});
  const auto r = reports(out);
  ASSERT_EQ(r.size(), 1u);
  ASSERT_TRUE(r[0]["videoEdit"].is_object()) << r[0];
  EXPECT_EQ(r[0]["videoEdit"]["editPreviewImage"], (json{1080, 1920})) << "fits the screen's pixels as it is";
  // The landscape poster's sizes swapped: 160 wide and 160 * 1920 / 1080 = 284.4, given as 285,
  // high.
  EXPECT_EQ(r[0]["videoEdit"]["editPosterImage"], (json{160, 285}));
  const std::string file = r[0]["videoEdit"]["editFinalURL"].get<std::string>().substr(7);
  auto probed = MediaFixtures::probe(file);
  ASSERT_TRUE(probed);
  const ProbedStream* video = probed->stream("video");
  ASSERT_TRUE(video);
  EXPECT_EQ(video->width, 1080);
  EXPECT_EQ(video->height, 1920);
  // Width and height alone would not tell a turned picture with a rotation tag from an upright
  // one, so the tag must be absent as well.
  EXPECT_FALSE(video->rotation);
  auto frames = MediaFixtures::decodeVideoFrames(file, 1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(MediaFixtures::topLeftIsRed(*frames[0])) << "upright: the coded top-left stays there";
}

// Two editors run one after the other in the same app: the first ends with the left button at (32,
// 788), the second with the right one at (358, 788). The second can open only because the first
// was dismissed and released, so this also covers the one-editor limit.
TEST_F(HXVideoEditorHostTest, AClipOnlyEditorEndsWithTheClipToolbarsButtons) {
  const auto path = video("trim.mp4", 4);
  auto out = run({open(path, {{"operationType", 64}, {"defaultOperationType", 64}}), advance(1), state(),
                  snapshot("clip-menu.png"), tap(32, 844 - 78 + 22), advance(1), state(),
                  open(path, {{"operationType", 64}, {"defaultOperationType", 64}}), advance(1),
                  tap(358, 844 - 78 + 22), advance(1), state()});
  EXPECT_EQ(errors(out), std::vector<json>{});
  const auto s = states(out);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0]["clipping"], true);
  EXPECT_EQ(s[0]["clipMenu"], true);
  // 64 is a single bit, so there is one tool; giving it as the default too starts the editor in
  // clipping.
  EXPECT_EQ(s[0]["toolItems"], 1);
  EXPECT_EQ(s[1]["open"], false);
  EXPECT_EQ(s[2]["open"], false);
  const auto r = reports(out);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]["report"], "hx_VideoEditingControllerDidCancel:");
  // The right button ends in a finish report, not a cancel, although the clip was left untouched.
  EXPECT_EQ(r[1]["report"], "hx_VideoEditingController:didFinishPhotoEdit:");
  keep("clip-menu.png");
  auto shot = readPNG("clip-menu.png");
  ASSERT_TRUE(shot);
  // The red channel must be exactly 0, plain black; a bar lying there would lighten it.
  EXPECT_EQ(shot->pixelAt(195, 30)[0], 0) << "no top bar: a clip-only editor hides its bars";
}

// Tools 5 are 4 + 1, and default 1 starts with drawing on, so the first drag paints at once. The
// 390 points of width carry 1280 pixels, a factor of about 3.28: the stroke from (10, 322) to (90,
// 330) lands near pixels (33, 33) to (295, 59). The text is dragged to (80, 372), near (263, 197).
// Both lie inside the 640 x 360 top-left quarter.
TEST_F(HXVideoEditorHostTest, ADrawingAndATextStickerAtTheTopLeftAreBurntInThere) {
  const auto path = video("notes.mp4");
  // Draw and text only: two tools, 195 points each. The video shows at (0, 312, 390, 219).
  auto out = run({open(path, {{"operationType", 5}, {"defaultOperationType", 1}}), advance(1),
                  {{"drag", {{10, 322}, {40, 326}, {90, 330}}}, {"seconds", 0.3}}, advance(1.5),
                  tap(97.5, kMainBarY), advance(0.5), tap(292.5, kMainBarY), advance(0.5), {{"type", "Hi"}},
                  {{"tap", {{"title", "Done"}}}}, advance(1), tap(195, 421), advance(0.5),  // the pinch tip goes
                  {{"drag", {{195, 421}, {150, 400}, {80, 372}}}, {"seconds", 0.5}}, advance(1), state(),
                  snapshot("burnt-in.png"), tap(370, kTopBarY), advance(1)});
  EXPECT_EQ(errors(out), std::vector<json>{});
  const auto s = states(out);
  ASSERT_EQ(s.size(), 1u);
  // Checked before OK is tapped, so text missing from the exported frame can be told from text
  // that was never added.
  EXPECT_EQ(s[0]["stickers"], 1);
  keep("burnt-in.png");

  const auto r = reports(out);
  ASSERT_EQ(r.size(), 1u);
  ASSERT_TRUE(r[0]["videoEdit"].is_object()) << r[0];
  auto frames = MediaFixtures::decodeVideoFrames(r[0]["videoEdit"]["editFinalURL"].get<std::string>().substr(7), 1);
  ASSERT_EQ(frames.size(), 1u);
  const auto& frame = *frames[0];
  // The quarter limits below are written for 1280 x 720, so the width has to be right before they
  // mean anything.
  ASSERT_EQ(frame.width(), 1280);
  {
    const auto png = frame.pngData();
    std::ofstream(dir_.file("first-frame.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    keep("first-frame.png");
  }
  int red = 0, white = 0, elsewhere = 0;
  // Looking at every second pixel both ways reads a quarter of the frame, ample for marks this
  // large.
  for (int y = 0; y < 720; y += 2)
    for (int x = 0; x < 1280; x += 2) {
      const auto p = frame.pixelAt(x, y);
      // The limits are loose because video compression shifts colours. The grey background has
      // nearly equal channels, so it cannot pass as red, and it is too dark for white.
      const bool isRed = p[0] > 150 && p[1] < 110, isWhite = p[0] > 220 && p[1] > 220 && p[2] > 220;
      const bool topLeft = x < 640 && y < 360;
      if (topLeft) red += isRed, white += isWhite;
      else elsewhere += isRed || isWhite;
    }
  EXPECT_GT(red, 10) << "the stroke in the top-left quarter";
  EXPECT_GT(white, 10) << "the text in the top-left quarter";
  // No mark may lie outside the quarter, so an overlay that is mirrored, flipped or drawn twice
  // fails even when the counts above pass.
  EXPECT_EQ(elsewhere, 0);
}

TEST_F(HXVideoEditorHostTest, TheEditorItsAudioBarAndWrongAttributesShowAsExpected) {
  const auto path = video("look.mp4");
  auto out = run({open(path, {{"attributes", {{"HXVideoEditDrawColorAttributeName", "red"},
                                              {"HXVideoEditAudioUrlsAttributeName", json::array({3})},
                                              {"HXVideoEditAudioMuteAttributeName", true}}},
                              {"minClippingDuration", 0.5}}),
                  advance(1), state(), snapshot("tips.png"), tap(195, 800), advance(0.5), snapshot("editor.png"),
                  {{"videoEditor", {{"state", true}, {"video", path}}}}, tap(390.0 / 6 * 4.5, kMainBarY), advance(1),
                  state(), snapshot("audio-bar.png")});
  // The line that asks for a state and a second video fails as a whole: its error replaces its
  // state, which is why three requests for a state give two states.
  const auto e = errors(out);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0]["error"], "a video editor is open");
  const auto s = states(out);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["muted"], true);
  EXPECT_EQ(s[0]["minClippingDuration"], 1) << "0.5 is ignored";
  // The 3 in the audio list arrives as a number where a file is needed, and "red" as text where
  // the colour key takes another type. The editor logs both and still opens.
  EXPECT_EQ(s[0]["reported"], (json{"The value of key HXVideoEditAudioUrlsAttributeName can only contain NSURL.",
                                    "The type corresponding to this key HXVideoEditDrawColorAttributeName is HXVideoEditOperationSubType"}));
  // The title is compared with itself, so it may be anything; the test fixes that there is one
  // item, the original sound, switched off by the mute attribute.
  EXPECT_EQ(s[0]["audio"], (json{{{"title", s[0]["audio"][0]["title"]}, {"original", true}, {"enable", false}}}));
  // The tap before this state was at x = 390 / 6 * 4.5 = 292.5, the middle of the fifth cell when
  // six of 65 points fill the width.
  EXPECT_EQ(s[1]["audioBar"], true);
  EXPECT_EQ(s[0]["tips"], true) << "seven tools scroll";
  keep("tips.png");
  keep("editor.png");
  keep("audio-bar.png");
  auto editor = readPNG("editor.png");
  ASSERT_TRUE(editor);
  const auto top = editor->pixelAt(195, 60);
  // 34 * 0.7 = 23.8, so about 24.
  EXPECT_NEAR(top[0], 24, 6) << "the top bar's 34 grey at 0.7 over black";
}
