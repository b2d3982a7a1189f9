// The photo editor through the app binary: opened by the host line, driven by taps, drags
// and the clock, shown by snapshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {

// 390 x 844 points; the toolbar's main bar lies over the bottom inset of 34.
constexpr double kMainBarY = 844 - 34 - 22;

// Each test writes its input into dir_, feeds the app binary a list of JSON lines and checks the
// lines it prints. All calls of run() within one test use the same sandbox folder, so what one run
// leaves there, such as a tip already shown, is found by the next. A test that needs a fresh phone
// must use another folder.
class HXPhotoEditorHostTest : public ::testing::Test {
 protected:
  // A picture of `w` x `h` pixels of one grey level, with a white square in its top-left quarter.
  std::string picture(int w, int h, uint8_t level) {
    // The fill puts the level into all four bytes, alpha included, so the loop has to set alpha
    // back to 255. The cast to size_t comes first so that the product is not computed in int.
    std::vector<uint8_t> px(size_t(w) * h * 4, level);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Rows lie one after another at four bytes a pixel: in a picture 600 wide, pixel (2, 1)
        // starts at (1 * 600 + 2) * 4 = 2408.
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        // For 600 x 400 the square covers x below 150 and y below 100. Fitted to a screen 390
        // points wide the scale is 0.65, which puts its right edge at 97.5 points.
        if (x < w / 4 && y < h / 4) p[0] = p[1] = p[2] = 255;
        p[3] = 255;
      }
    // The name is fixed, so a second call in the same test overwrites the first picture. Rename
    // the first file if both are needed.
    const std::string path = dir_.file("picture.png");
    const auto data = CGImage::withPixels(w, h, std::move(px))->pngData();
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the path goes to the app.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return path;
  }
  // Red on the left half, blue on the right.
  std::string redBlue(int w, int h) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x < w / 2 ? 255 : 0), 0, uint8_t(x < w / 2 ? 0 : 255), 255});
    // This name differs from the one picture() uses, so both kinds can exist in one test.
    const std::string path = dir_.file("red-blue.png");
    const auto data = CGImage::withPixels(w, h, std::move(px))->pngData();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return path;
  }
  // Takes a full path, such as one from a report, while readPNG takes a name inside dir_. A
  // picture that does not decode gives null, so callers assert the result before reading pixels.
  std::shared_ptr<CGImage> readPNGAt(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto decoded = CGImage::decode(data, false);
    return decoded ? decoded->frames[0] : nullptr;
  }
  static json log() { return {{"photoEditor", {{"log", true}}}}; }
  // The reports of the last log line.
  static json lastReports(const std::vector<json>& out) {
    // The search goes backwards, so with several log lines the latest wins. With none, the empty
    // array makes a test's size check fail instead of an index going wrong.
    for (auto it = out.rbegin(); it != out.rend(); ++it)
      if (it->contains("photoEditor") && (*it)["photoEditor"].contains("reports")) return (*it)["photoEditor"]["reports"];
    return json::array();
  }
  std::vector<json> run(const std::vector<json>& lines) { return runHostJSON(dir_.file("sandbox"), lines); }
  // extra is taken by value, so the image and the height are added to a copy and a test can open
  // twice with the same options. A naviHeight given by the caller is kept.
  static json open(const std::string& image, json extra = json::object()) {
    extra["image"] = image;
    if (!extra.contains("naviHeight")) extra["naviHeight"] = 64;
    return {{"photoEditor", extra}};
  }
  static json state() { return {{"photoEditor", {{"state", true}}}}; }
  static json advance(double s) { return {{"advance", s}}; }
  static json tap(double x, double y) { return {{"tap", {{"point", {x, y}}}}}; }
  // The path runs from x 100 to 300 and dips by 10 in the middle: drag(420) crosses x 200 at y
  // 430. The points become a JSON array of arrays, not an object, because their first elements are
  // numbers.
  static json drag(double y, double seconds = 0.3) { return {{"drag", {{100, y}, {200, y + 10}, {300, y}}}, {"seconds", seconds}}; }
  // At scale 1 a snapshot has one pixel per point, so pixelAt takes the same coordinates as the
  // taps and drags.
  json snapshot(const std::string& name) { return {{"snapshot", dir_.file(name)}, {"scale", 1}}; }
  std::shared_ptr<CGImage> readPNG(const std::string& name) {
    std::ifstream file(dir_.file(name), std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto decoded = CGImage::decode(data, false);
    return decoded ? decoded->frames[0] : nullptr;
  }
  // The printed states, in order.
  static std::vector<json> states(const std::vector<json>& out) {
    // Other output lines are skipped, so index n is the answer to the nth state request, whatever
    // was printed between.
    std::vector<json> found;
    for (const auto& line : out)
      if (line.contains("photoEditor") && line["photoEditor"].contains("state")) found.push_back(line["photoEditor"]["state"]);
    return found;
  }
  static std::vector<json> errors(const std::vector<json>& out) {
    // Whole lines are kept, not a count, so comparing with an empty vector prints the offending
    // errors when a test fails.
    std::vector<json> found;
    for (const auto& line : out)
      if (line.contains("error")) found.push_back(line);
    return found;
  }
  // Keeps the snapshots for a look when VEXO_KEEP_SNAPSHOTS names a folder.
  void keep(const std::string& name) {
    // Nothing depends on the copy; without the variable the snapshots are just used by the test.
    if (const char* folder = std::getenv("VEXO_KEEP_SNAPSHOTS"))
      std::system(("cp " + shellQuoted(dir_.file(name)) + " " + shellQuoted(folder)).c_str());
  }
  TempDir dir_;
};

// The third state comes at least 1.4 s after the first stroke (0.5 + 0.9), yet the bars must still
// be hidden. That shows the second stroke restarts the one-second wait; a wait counted from the
// first stroke would have ended by then.
TEST_F(HXPhotoEditorHostTest, StrokesHideTheBarsAndTheyComeBackOnceASecondAfterTheLast) {
  const auto image = picture(600, 400, 60);
  // The states bracket the one-second mark: one at 0.9 s, the next 0.1 s later. Changing an
  // advance between them moves both checks off the boundary they test.
  auto out = run({open(image, {{"operationType", 45}, {"defaultOperationType", 1}}), advance(1), state(),
                  snapshot("draw-open.png"), drag(420), state(), advance(0.5), drag(460), advance(0.9), state(),
                  advance(0.1), state(), advance(0.5), snapshot("draw-strokes.png"), advance(3), state()});
  EXPECT_EQ(errors(out), std::vector<json>{});
  const auto s = states(out);
  // This must be an ASSERT, since the indexing below would run past the end of a shorter vector.
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0]["operationType"], 45);
  EXPECT_EQ(s[0]["drawEnable"], true) << "the default tool is open";
  EXPECT_EQ(s[0]["barsHidden"], false);
  EXPECT_EQ(s[1]["barsHidden"], true) << "a stroke hides both bars";
  EXPECT_EQ(s[1]["naviBarAlpha"], 0);
  EXPECT_EQ(s[1]["toolBarAlpha"], 0);
  EXPECT_EQ(s[2]["barsHidden"], true) << "0.9 s after the second stroke";
  EXPECT_EQ(s[3]["barsHidden"], false) << "1.0 s after the second stroke";
  EXPECT_EQ(s[4]["barsHidden"], false);
  EXPECT_EQ(s[4]["naviBarAlpha"], 1);
  keep("draw-open.png");
  keep("draw-strokes.png");
  auto shot = readPNG("draw-strokes.png");
  ASSERT_TRUE(shot);
  // The first colour, (235, 51, 16), along the strokes; the picture's grey beside them.
  int red = 0;
  // The first stroke passes x 200 at y 430 and the second at y 470, so rows 415 to 439 see just
  // the first. Counting rows within colour limits leaves room for the stroke's soft edges.
  for (int y = 415; y < 440; ++y) {
    const auto p = shot->pixelAt(200, y);
    red += p[0] > 200 && p[1] < 90 && p[2] < 60;
  }
  EXPECT_GT(red, 2) << "the first stroke crosses x 200";
  // A 600 x 400 picture fitted to 390 points is 260 high and, centred on y 422, covers y 292 to
  // 552. This point is on the picture, below both strokes.
  EXPECT_EQ(shot->pixelAt(200, 500)[0], 60);
}

// 45 is 32 + 8 + 4 + 1, so the default tool 2 is not in the set, and the editor must come up with
// its tools closed.
TEST_F(HXPhotoEditorHostTest, ATapOnThePictureTogglesTheBarsAndAToolOutsideTheSetOpensNothing) {
  const auto image = picture(600, 400, 60);
  // (195, 422) is the middle of the 390 x 844 window and so lies on the picture. With no tool open
  // the tap reaches the bars' toggle, and half a second lets each change finish before the state
  // is read.
  auto out = run({open(image, {{"operationType", 45}, {"defaultOperationType", 2}}), advance(1), state(),
                  tap(195, 422), advance(0.5), state(), tap(195, 422), advance(0.5), state()});
  EXPECT_EQ(errors(out), std::vector<json>{});
  const auto s = states(out);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0]["drawEnable"], false);
  EXPECT_EQ(s[0]["splashEnable"], false);
  EXPECT_EQ(s[0]["clipping"], false);
  EXPECT_EQ(s[0]["textBar"], false);
  EXPECT_EQ(s[1]["barsHidden"], true);
  EXPECT_EQ(s[2]["barsHidden"], false);
}

TEST_F(HXPhotoEditorHostTest, SplashingShowsTheMosaicOnThePicture) {
  const auto image = picture(600, 400, 60);
  // The stroke runs from x 40 to 160 at about y 330, across the white square's edge at 97.5. Over
  // plain grey a mosaic would change no pixel, so the path has to cross that edge.
  auto out = run({open(image, {{"defaultOperationType", 8}}), advance(1), state(), snapshot("splash-before.png"),
                  {{"drag", {{40, 330}, {100, 335}, {160, 330}}}, {"seconds", 0.5}}, advance(2),
                  snapshot("splash-mosaic.png")});
  EXPECT_EQ(errors(out), std::vector<json>{});
  const auto s = states(out);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["splashEnable"], true);
  keep("splash-mosaic.png");
  auto before = readPNG("splash-before.png"), shot = readPNG("splash-mosaic.png");
  ASSERT_TRUE(before && shot);
  // Along the stroke the white square's edge (x 97.5) moves to the edge of a 15-point cell.
  int changed = 0;
  // Row 332 lies inside the stroke, and the 35 columns surround the old edge. The two snapshots
  // differ between the old edge and the nearest cell border, hence a count instead of fixed
  // positions.
  for (int x = 80; x < 115; ++x) changed += before->pixelAt(x, 332) != shot->pixelAt(x, 332);
  EXPECT_GT(changed, 3) << "the mosaic's cells are on the picture";
  // (97, 300) is on the same edge but about 30 points above the stroke, so it would change if the
  // mosaic were laid over the whole picture.
  EXPECT_EQ(before->pixelAt(97, 300), shot->pixelAt(97, 300)) << "away from the stroke the picture is as it was";
  EXPECT_EQ(before->pixelAt(250, 450), shot->pixelAt(250, 450));
}

TEST_F(HXPhotoEditorHostTest, TypedTextBecomesATextStickerOnThePicture) {
  const auto image = picture(600, 400, 60);
  // 390 / 4 * 1.5 = 146.25 is the middle of the second of four equal slots, where this set of
  // tools has its text button. The first snapshot is taken before that tap, to give the picture
  // without text.
  auto out = run({open(image, {{"operationType", 45}}), advance(1), snapshot("before-text.png"),
                  tap(390.0 / 4 * 1.5, kMainBarY), advance(0.5), state(), {{"type", "Hi"}}, {{"tap", {{"title", "Done"}}}},
                  advance(1), state(), tap(195, 650), advance(1), snapshot("text-sticker.png")});
  EXPECT_EQ(errors(out), std::vector<json>{});
  const auto s = states(out);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["textBar"], true);
  EXPECT_EQ(s[1]["textBar"], false);
  EXPECT_EQ(s[1]["stickers"], 1);
  keep("text-sticker.png");
  auto before = readPNG("before-text.png"), after = readPNG("text-sticker.png");
  ASSERT_TRUE(before && after);
  // The text's white pixels stand in the middle of the dark picture, where there were none.
  int whiteBefore = 0, whiteAfter = 0;
  // This 90-point square around the middle misses the picture's own white square, which ends at x
  // 97.5 and y 357. White found here must therefore come from the text.
  for (int y = 380; y < 470; ++y)
    for (int x = 150; x < 240; ++x) {
      whiteBefore += before->pixelAt(x, y)[0] > 200;
      // Blue is tested as well as red, so that a reddish or yellowish pixel is not counted as
      // white.
      whiteAfter += after->pixelAt(x, y)[0] > 200 && after->pixelAt(x, y)[2] > 200;
    }
  EXPECT_EQ(whiteBefore, 0);
  EXPECT_GT(whiteAfter, 50);
}

TEST_F(HXPhotoEditorHostTest, CancelReachesTheDelegateWhichDismissesTheEditor) {
  const auto image = picture(600, 400, 60);
  for (const char* delegate : {"cancel", "cancelPhotoEdit"}) {
    // Log and state are asked for in one line, so the last output line carries both and a single
    // comparison covers the report and the closed editor.
    auto out = run({open(image, {{"delegate", delegate}}), advance(1), {{"tap", {{"title", "Cancel"}}}}, advance(1),
                    {{"photoEditor", {{"log", true}, {"state", true}}}}});
    EXPECT_EQ(errors(out), std::vector<json>{});
    ASSERT_FALSE(out.empty());
    // The delegate option picks which of the two cancel messages is answered. The exact comparison
    // below also fails if both arrive, or one arrives twice.
    const json expected = std::string(delegate) == "cancel"
                              ? json{{"report", "hx_PhotoEditingControllerDidCancel:"}, {"photoEdit", nullptr}}
                              : json{{"report", "hx_PhotoEditingController:didCancelPhotoEdit:"}, {"photoEdit", nullptr}};
    EXPECT_EQ(out.back(), (json{{"photoEditor", {{"reports", {expected}}, {"state", {{"open", false}}}}}})) << delegate;
  }
}

TEST_F(HXPhotoEditorHostTest, AnEditorStillOpenWhenTheAppEndsGoesQuietly) {
  const auto image = picture(600, 400, 60);
  for (int tool : {1, 32}) {  // the draw tool fills the brushes' cache; the crop tool has its own views
    std::vector<std::string> lines;
    // The lines end with the editor still open, so the app shuts down with it on screen. runHost
    // takes strings and gives the exit code, which is the whole check: a crash during teardown
    // would make it nonzero.
    for (const json& line : {open(image), advance(1), json{{"photoEditor", {{"tool", tool}}}}, drag(420), advance(1)})
      lines.push_back(line.dump());
    EXPECT_EQ(runHost(dir_.file("sandbox"), lines).exitCode, 0) << tool;
  }
}

TEST_F(HXPhotoEditorHostTest, OnAChinesePhoneTheEditorsButtonsAreInChinese) {
  const auto image = picture(600, 400, 60);
  // The languages line has to come before the editor opens. The tap finds the button by its
  // Chinese title, so the cancel report arrives just when the button really carries it.
  auto out = run({{{"languages", {"zh-Hans-CN", "en-US"}}}, open(image), advance(1), {{"tap", {{"title", "取消"}}}},
                  advance(1), {{"photoEditor", {{"log", true}}}}});
  EXPECT_EQ(errors(out), std::vector<json>{});
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), (json{{"photoEditor", {{"reports", {{{"report", "hx_PhotoEditingControllerDidCancel:"},
                                                              {"photoEdit", nullptr}}}}}}}));
}

// The clip toolbar's 44-point strip lies over the bottom inset of 34.
constexpr double kClipBarY = 844 - 34 - 22;

TEST_F(HXPhotoEditorHostTest, AFixedSizeCropRunsThroughTheCropCallbacks) {
  const auto image = redBlue(1920, 1080);
  const auto output = dir_.file("out");
  std::filesystem::create_directories(output);
  // The 1920 x 1080 frame has the picture's own proportions, so the crop takes in the whole
  // picture and the result can be checked at full size.
  const json crop = {{"crop", {{"width", 1920}, {"height", 1080}, {"resize", false}}}, {"output", output}};
  auto out = run({open(image, crop), advance(1), state(), snapshot("crop-open.png"), tap(358, kClipBarY), advance(1),
                  log(), state()});
  keep("crop-open.png");
  EXPECT_EQ(errors(out), std::vector<json>{});
  const auto s = states(out);
  ASSERT_EQ(s.size(), 2u);
  // No operationType was given: the crop request alone makes the editor offer 32, the crop tool,
  // and open it with the ordinary bars hidden.
  EXPECT_EQ(s[0]["operationType"], 32);
  EXPECT_EQ(s[0]["clipping"], true);
  EXPECT_EQ(s[0]["clipToolBar"], true);
  EXPECT_EQ(s[0]["naviBarHidden"], true);
  EXPECT_EQ(s[0]["toolBarHidden"], true);
  EXPECT_EQ(s[1], (json{{"open", false}})) << "the callbacks' owner left the editor";
  const auto reports = lastReports(out);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["report"], "cropSuccessCallback");
  // The success callback arrives off the main thread, unlike the cancel callback checked at the
  // end of this test.
  EXPECT_EQ(reports[0]["mainThread"], false);
  EXPECT_EQ(reports[0]["image"]["width"], 1920);
  EXPECT_EQ(reports[0]["image"]["height"], 1080);
  const std::string file = reports[0]["image"].value("file", "");
  EXPECT_EQ(file, output + "/crop-1.png");
  if (const char* folder = std::getenv("VEXO_KEEP_SNAPSHOTS"))
    std::system(("cp " + shellQuoted(file) + " " + shellQuoted(folder)).c_str());
  auto cropped = readPNGAt(file);
  ASSERT_TRUE(cropped);
  // x 480 and 1440 are the middles of the red and blue halves, far from the seam at 960, where
  // scaling could blend the colours.
  EXPECT_GT(cropped->pixelAt(480, 540)[0], 200);
  EXPECT_GT(cropped->pixelAt(1440, 540)[2], 200);
  // This local hides the fixture's open() for the rest of the test, which is why the calls below
  // are written this->open.
  auto open = readPNG("crop-open.png");
  ASSERT_TRUE(open);
  EXPECT_GT(open->pixelAt(100, 422)[0], 200) << "the picture in the crop frame";

  // A square crop after a quarter turn: the picture turned counter-clockwise, blue on top.
  const json square = {{"crop", {{"width", 500}, {"height", 500}, {"resize", false}}}, {"output", output}};
  // The tap at x 249 makes the quarter turn and the one at 358 confirms. The turn needs its second
  // to finish before the snapshot and the confirming tap.
  out = run({this->open(image, square), advance(1), tap(249, kClipBarY), advance(1), snapshot("crop-turned.png"),
             tap(358, kClipBarY), advance(1), log()});
  keep("crop-turned.png");
  EXPECT_EQ(errors(out), std::vector<json>{});
  const auto turned = lastReports(out);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_EQ(turned[0]["image"]["width"], 1080);
  EXPECT_EQ(turned[0]["image"]["height"], 1080);
  const std::string squareFile = turned[0]["image"].value("file", "");
  // The copy gets its own name so that it cannot replace the first crop's file in the kept folder.
  if (const char* folder = std::getenv("VEXO_KEEP_SNAPSHOTS"))
    std::system(("cp " + shellQuoted(squareFile) + " " + shellQuoted(std::string(folder) + "/crop-square.png")).c_str());
  auto squareCrop = readPNGAt(squareFile);
  ASSERT_TRUE(squareCrop);
  // Turned, the picture is 1080 x 1920 with its seam at y 960. The centred square starts at y 420,
  // so the seam falls at 540 in the crop, and 270 and 810 are the middles of the two colours.
  EXPECT_GT(squareCrop->pixelAt(540, 270)[2], 200) << "blue on top";
  EXPECT_GT(squareCrop->pixelAt(540, 810)[0], 200) << "red below";

  // Cancel answers on the main thread with the editor, which its owner then leaves.
  out = run({this->open(image, crop), advance(1), tap(32, kClipBarY), advance(1), log(), state()});
  EXPECT_EQ(errors(out), std::vector<json>{});
  EXPECT_EQ(lastReports(out), (json{{{"report", "cropCancelCallback"}, {"mainThread", true}, {"controller", "editor"}}}));
  EXPECT_EQ(states(out).back(), (json{{"open", false}}));
}

TEST_F(HXPhotoEditorHostTest, AFinishedEditPrintsItsRecordAndWritesItsFiles) {
  const auto image = picture(600, 400, 60);
  const auto output = dir_.file("out");
  std::filesystem::create_directories(output);
  // Without an output folder there would be no files to check below; the test creates it first.
  // The two seconds after the stroke bring the bars back, so that Done can be tapped.
  auto out = run({open(image, {{"operationType", 45}, {"defaultOperationType", 1}, {"output", output}}), advance(1),
                  drag(420), advance(2), {{"tap", {{"title", "Done"}}}}, advance(1), log()});
  EXPECT_EQ(errors(out), std::vector<json>{});
  const auto reports = lastReports(out);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["report"], "hx_PhotoEditingController:didFinishPhotoEdit:");
  const auto& edit = reports[0]["photoEdit"];
  ASSERT_TRUE(edit.is_object()) << reports;
  EXPECT_EQ(edit["preview"]["width"], 600);
  EXPECT_EQ(edit["preview"]["height"], 400);
  // The poster is the 600 x 400 picture scaled by 0.4, with its proportions kept.
  EXPECT_EQ(edit["poster"]["width"], 240);
  EXPECT_EQ(edit["poster"]["height"], 160);
  EXPECT_EQ(edit["previewData"]["format"], "jpeg");
  EXPECT_EQ(edit["durations"], nullptr);
  for (const char* key : {"preview", "poster", "previewData"}) {
    // A missing file entry gives an empty path, which does not exist, so the check fails with the
    // key's name instead of throwing.
    const std::string file = edit[key].value("file", "");
    EXPECT_TRUE(std::filesystem::exists(file)) << key;
  }
  auto preview = readPNGAt(edit["preview"]["file"]);
  ASSERT_TRUE(preview);
  // The first colour, (235, 51, 16), in the stroke across the rendered picture.
  int red = 0;
  // The preview is in picture pixels, not points: divided by 0.65, the stroke from x 100 to 300
  // spans about 154 to 462, so column 160 crosses it near its start. The whole column is searched
  // because the stroke's height changes in the same way.
  for (int y = 0; y < 400; ++y) red += preview->pixelAt(160, y)[0] > 200 && preview->pixelAt(160, y)[2] < 60;
  EXPECT_GT(red, 2);
}

TEST_F(HXPhotoEditorHostTest, TheStickerToolListsItsTabsAndATappedStickerLandsInTheResult) {
  // The library's picture is moved aside first, as the next call of picture() writes to the same
  // path.
  std::filesystem::rename(picture(40, 30, 200), dir_.file("in-library.png"));
  const auto image = picture(600, 400, 60);
  const auto output = dir_.file("out");
  std::filesystem::create_directories(output);
  std::filesystem::create_directories(dir_.file("mine"));
  std::vector<uint8_t> red;
  for (int i = 0; i < 120 * 120; ++i) red.insert(red.end(), {255, 0, 0, 255});
  const auto png = CGImage::withPixels(120, 120, std::move(red))->pngData();
  std::ofstream(dir_.file("mine/red.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  // The permission starts undecided and the request is answered with yes, so the album tab is
  // filled through the permission question. The one added picture is the one sticker expected
  // there.
  const json library = {{"library", {{"permission", "notDetermined"}, {"answer", "authorized"},
                                     {"add", {{"file", dir_.file("in-library.png")}, {"created", "2024-06-01T09:30:00Z"}}}}}};
  const json tabs = json::array({{{"title", "Mine"}, {"contents", {{{"url", "file://" + dir_.file("mine")}}}}},
                                 {{"title", "相册"}, {"contents", {"HXStickerContentAllAlbum"}}},
                                 {{"title", nullptr}, {"contents", {"HXStickerContentDefaultSticker"}}}});

  // Without the attribute: the two default tabs over the bundle and the library.
  // The first opening also shows the sticker page's tip once; the second shows the bar alone.
  auto out = run({library, open(image, {{"defaultOperationType", 2}}), advance(1), state()});
  EXPECT_EQ(errors(out), std::vector<json>{});
  auto s = states(out);
  ASSERT_EQ(s.size(), 1u);
  // bar refers into s, so it must not be used after s is assigned again further down.
  const auto& bar = s[0]["stickerBar"];
  ASSERT_TRUE(bar.is_object()) << s[0];
  EXPECT_EQ(bar["loaded"], true);
  ASSERT_EQ(bar["tabs"].size(), 2u);
  EXPECT_EQ(bar["tabs"][0]["title"], "默认");
  EXPECT_EQ(bar["tabs"][0]["selected"], true);
  ASSERT_EQ(bar["tabs"][0]["stickers"].size(), 3u);
  for (const auto& sticker : bar["tabs"][0]["stickers"]) {
    EXPECT_EQ(sticker["kind"], "file");
    EXPECT_EQ(sticker["state"], 2) << "the bundle's pictures are ready";
    EXPECT_TRUE(sticker.contains("point")) << "on screen";
  }
  EXPECT_EQ(bar["tabs"][1]["title"], "相册");
  ASSERT_EQ(bar["tabs"][1]["stickers"].size(), 1u);
  EXPECT_EQ(bar["tabs"][1]["stickers"][0]["kind"], "asset");
  EXPECT_FALSE(bar["tabs"][1]["stickers"][0].contains("point")) << "its page is off screen";
  // A second run in the same sandbox, because the first has used up the tip that would cover the
  // bar in the snapshot.
  EXPECT_EQ(errors(run({library, open(image, {{"defaultOperationType", 2}}), advance(1), snapshot("sticker-bar.png")})),
            std::vector<json>{});
  keep("sticker-bar.png");
  auto shot = readPNG("sticker-bar.png");
  ASSERT_TRUE(shot);
  const auto first = bar["tabs"][0]["stickers"][0]["point"];
  const auto glyph = shot->pixelAt(int(first[0].get<double>()), int(first[1].get<double>()) - 20);
  EXPECT_GT(glyph[3], 0);

  // With the caller's tabs: a tap on the red sticker puts it on the picture and closes the bar;
  // reopened from the kept cache it shows the same; OK renders it into the edit.
  const json opened = open(image, {{"defaultOperationType", 2}, {"output", output},
                                   {"attributes", {{"HXPhotoEditStickerContentsAttributeName", tabs}}}});
  // This run just finds where the red sticker lies; the next one starts afresh with the same lines
  // and taps that point.
  out = run({library, opened, advance(1), state()});
  s = states(out);
  ASSERT_EQ(s.size(), 1u);
  ASSERT_TRUE(s[0]["stickerBar"].is_object()) << s[0];
  const auto tabsShown = s[0]["stickerBar"]["tabs"];
  ASSERT_EQ(tabsShown.size(), 2u) << "the untitled tab is left out";
  EXPECT_EQ(tabsShown[0]["title"], "Mine");
  ASSERT_EQ(tabsShown[0]["stickers"].size(), 1u);
  const auto point = tabsShown[0]["stickers"][0]["point"];
  ASSERT_TRUE(point.is_array());
  // The placed sticker's tip shows once over it; a tap there lets it go.
  out = run({library, opened, advance(1), tap(point[0], point[1]), advance(1), tap(195, 422), advance(1), state(),
             {{"photoEditor", {{"tool", 2}}}}, advance(1), state(), tap(195, 330), advance(1),
             {{"tap", {{"title", "Done"}}}}, advance(1), log()});
  EXPECT_EQ(errors(out), std::vector<json>{});
  s = states(out);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["stickers"], 1);
  EXPECT_EQ(s[0]["stickerBar"], nullptr) << "closed by the choice";
  EXPECT_EQ(s[0]["stickerBarCache"], true);
  EXPECT_EQ(s[0]["barsHidden"], false);
  ASSERT_TRUE(s[1]["stickerBar"].is_object());
  // The same tabs and states from the cache (the first bar, opened with the editor's view
  // before it had its safe area, lies 34 points lower).
  auto withoutPoints = [](json tabs) {
    for (auto& tab : tabs)
      for (auto& sticker : tab["stickers"]) sticker.erase("point");
    return tabs;
  };
  EXPECT_EQ(withoutPoints(s[1]["stickerBar"]["tabs"]), withoutPoints(tabsShown));
  const auto reports = lastReports(out);
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_TRUE(reports[0]["photoEdit"].is_object()) << reports;
  auto preview = readPNGAt(reports[0]["photoEdit"]["preview"]["file"]);
  ASSERT_TRUE(preview);
  // (300, 200) is the middle of the 600 x 400 preview, where the sticker was placed. High red with
  // low green tells it from both the grey picture and its white square.
  const auto middle = preview->pixelAt(300, 200);
  EXPECT_GT(middle[0], 240);
  EXPECT_LT(middle[1], 15);
  EXPECT_EQ(preview->pixelAt(560, 380)[0], 60) << "the picture around it";
}

TEST_F(HXPhotoEditorHostTest, TheStickerPagesTipGoesWithATapAnywhereAndTheNextTapChoosesASticker) {
  const auto image = picture(600, 400, 60);
  const json library = {{"library", {{"permission", "authorized"}}}};
  const json opened = open(image, {{"defaultOperationType", 2}});
  // Where the first sticker lies, from a run whose tip has been shown already.
  const auto seen = dir_.file("seen");
  runHostJSON(seen, {library, opened, advance(1)});
  auto s = states(runHostJSON(seen, {library, opened, advance(1), state()}));
  ASSERT_EQ(s.size(), 1u);
  const auto point = s[0]["stickerBar"]["tabs"][0]["stickers"][0]["point"];
  ASSERT_TRUE(point.is_array()) << s[0];

  // A fresh phone shows the tip over the first sticker; a tap on the dimmed photo lets it go.
  auto out = run({library, opened, advance(1), snapshot("sticker-tip.png"), tap(195, 422), advance(1),
                  snapshot("sticker-tip-gone.png"), tap(point[0], point[1]), advance(1), state()});
  EXPECT_EQ(errors(out), std::vector<json>{});
  keep("sticker-tip.png");
  keep("sticker-tip-gone.png");
  auto tip = readPNG("sticker-tip.png"), gone = readPNG("sticker-tip-gone.png");
  ASSERT_TRUE(tip && gone);
  EXPECT_LT(tip->pixelAt(195, 422)[0], gone->pixelAt(195, 422)[0]) << "dimmed while the tip shows";
  s = states(out);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["stickers"], 1) << "the tap after the tip chose the sticker";
}

TEST_F(HXPhotoEditorHostTest, BadStickerTabsAndToolsAreAnsweredWithErrors) {
  const auto image = picture(60, 40, 60);
  const auto tabs = [&](json given) { return open(image, {{"attributes", {{"HXPhotoEditStickerContentsAttributeName", given}}}}); };
  // Nine lines give seven answers, since the valid open and the advance print none. Tool 2 is
  // asked for twice, before an editor is open and after one opened with tool 1 alone, to get two
  // different errors.
  auto out = run({tabs(json::array({{{"title", "a"}}})), tabs(json::array({{{"title", 1}, {"contents", json::array()}}})),
                  tabs(json::array({{{"title", "a"}, {"contents", {{{"url", "no url"}}}}}})),
                  tabs(json::array({{{"title", "a"}, {"contents", {1}}}})), {{"photoEditor", {{"tool", 3}}}},
                  {{"photoEditor", {{"tool", 2}}}}, open(image, {{"operationType", 1}}), advance(1),
                  {{"photoEditor", {{"tool", 2}}}}});
  // System events are not answers to lines and would shift the indexes used below.
  std::erase_if(out, [](const json& line) { return line.contains("sysEvent"); });
  ASSERT_EQ(out.size(), 7u);
  for (const auto& line : out) EXPECT_TRUE(line.contains("error")) << line;
  EXPECT_EQ(out[5]["error"], "no photo editor is open");
  EXPECT_EQ(out[6]["error"], "the editor does not offer the tool 2");
}

TEST_F(HXPhotoEditorHostTest, BadLinesAreAnsweredWithErrors) {
  const auto image = picture(60, 40, 60);
  // Seven bad lines come before the first good open. Had one of them opened an editor, that open
  // would be refused as well and the count of eight would be wrong.
  auto out = run({{{"photoEditor", 1}},
                  {{"photoEditor", {{"image", dir_.file("missing.png")}}}},
                  {{"photoEditor", {{"image", image}, {"operationType", -1}}}},
                  open(image, {{"attributes", {{"HXPhotoEditDrawColorAttributeName", json::array({1})}}}}),
                  {{"photoEditor", {{"image", image}, {"delegate", "other"}}}},
                  {{"photoEditor", {{"image", image}, {"crop", 1920}}}},
                  {{"photoEditor", {{"image", image}, {"output", 1}}}},
                  open(image), advance(1), open(image)});
  std::erase_if(out, [](const json& line) { return line.contains("sysEvent"); });  // the editor's forced portrait
  ASSERT_EQ(out.size(), 8u);
  for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(out[i].contains("error")) << i;
  EXPECT_EQ(out[1]["error"], "cannot read the picture " + dir_.file("missing.png"));
  EXPECT_EQ(out[7]["error"], "a photo editor is open");
}

}  // namespace
