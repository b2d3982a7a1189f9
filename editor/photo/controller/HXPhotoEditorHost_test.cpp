// The photo editor through the app binary: opened by the host line, driven by taps, drags
// and the clock, shown by snapshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {

// 390 x 844 points; the toolbar's main bar lies over the bottom inset of 34.
constexpr double kMainBarY = 844 - 34 - 22;

class HXPhotoEditorHostTest : public ::testing::Test {
 protected:
  // A picture of `w` x `h` pixels of one grey level, with a white square in its top-left quarter.
  std::string picture(int w, int h, uint8_t level) {
    std::vector<uint8_t> px(size_t(w) * h * 4, level);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        if (x < w / 4 && y < h / 4) p[0] = p[1] = p[2] = 255;
        p[3] = 255;
      }
    const std::string path = dir_.file("picture.png");
    const auto data = CGImage::withPixels(w, h, std::move(px))->pngData();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return path;
  }
  std::vector<json> run(const std::vector<json>& lines) { return runHostJSON(dir_.file("sandbox"), lines); }
  static json open(const std::string& image, json extra = json::object()) {
    extra["image"] = image;
    if (!extra.contains("naviHeight")) extra["naviHeight"] = 64;
    return {{"photoEditor", extra}};
  }
  static json state() { return {{"photoEditor", {{"state", true}}}}; }
  static json advance(double s) { return {{"advance", s}}; }
  static json tap(double x, double y) { return {{"tap", {{"point", {x, y}}}}}; }
  static json drag(double y, double seconds = 0.3) { return {{"drag", {{100, y}, {200, y + 10}, {300, y}}}, {"seconds", seconds}}; }
  json snapshot(const std::string& name) { return {{"snapshot", dir_.file(name)}, {"scale", 1}}; }
  std::shared_ptr<CGImage> readPNG(const std::string& name) {
    std::ifstream file(dir_.file(name), std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto decoded = CGImage::decode(data, false);
    return decoded ? decoded->frames[0] : nullptr;
  }
  // The printed states, in order.
  static std::vector<json> states(const std::vector<json>& out) {
    std::vector<json> found;
    for (const auto& line : out)
      if (line.contains("photoEditor") && line["photoEditor"].contains("state")) found.push_back(line["photoEditor"]["state"]);
    return found;
  }
  static std::vector<json> errors(const std::vector<json>& out) {
    std::vector<json> found;
    for (const auto& line : out)
      if (line.contains("error")) found.push_back(line);
    return found;
  }
  // Keeps the snapshots for a look when VEXO_KEEP_SNAPSHOTS names a folder.
  void keep(const std::string& name) {
    if (const char* folder = std::getenv("VEXO_KEEP_SNAPSHOTS"))
      std::system(("cp " + shellQuoted(dir_.file(name)) + " " + shellQuoted(folder)).c_str());
  }
  TempDir dir_;
};

TEST_F(HXPhotoEditorHostTest, StrokesHideTheBarsAndTheyComeBackOnceASecondAfterTheLast) {
  const auto image = picture(600, 400, 60);
  auto out = run({open(image, {{"operationType", 45}, {"defaultOperationType", 1}}), advance(1), state(),
                  snapshot("draw-open.png"), drag(420), state(), advance(0.5), drag(460), advance(0.9), state(),
                  advance(0.1), state(), advance(0.5), snapshot("draw-strokes.png"), advance(3), state()});
  EXPECT_EQ(errors(out), std::vector<json>{});
  const auto s = states(out);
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
  for (int y = 415; y < 440; ++y) {
    const auto p = shot->pixelAt(200, y);
    red += p[0] > 200 && p[1] < 90 && p[2] < 60;
  }
  EXPECT_GT(red, 2) << "the first stroke crosses x 200";
  EXPECT_EQ(shot->pixelAt(200, 500)[0], 60);
}

TEST_F(HXPhotoEditorHostTest, ATapOnThePictureTogglesTheBarsAndAToolOutsideTheSetOpensNothing) {
  const auto image = picture(600, 400, 60);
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
  for (int x = 80; x < 115; ++x) changed += before->pixelAt(x, 332) != shot->pixelAt(x, 332);
  EXPECT_GT(changed, 3) << "the mosaic's cells are on the picture";
  EXPECT_EQ(before->pixelAt(97, 300), shot->pixelAt(97, 300)) << "away from the stroke the picture is as it was";
  EXPECT_EQ(before->pixelAt(250, 450), shot->pixelAt(250, 450));
}

TEST_F(HXPhotoEditorHostTest, TypedTextBecomesATextStickerOnThePicture) {
  const auto image = picture(600, 400, 60);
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
  for (int y = 380; y < 470; ++y)
    for (int x = 150; x < 240; ++x) {
      whiteBefore += before->pixelAt(x, y)[0] > 200;
      whiteAfter += after->pixelAt(x, y)[0] > 200 && after->pixelAt(x, y)[2] > 200;
    }
  EXPECT_EQ(whiteBefore, 0);
  EXPECT_GT(whiteAfter, 50);
}

TEST_F(HXPhotoEditorHostTest, CancelReachesTheDelegateWhichDismissesTheEditor) {
  const auto image = picture(600, 400, 60);
  for (const char* delegate : {"cancel", "cancelPhotoEdit"}) {
    auto out = run({open(image, {{"delegate", delegate}}), advance(1), {{"tap", {{"title", "Cancel"}}}}, advance(1),
                    {{"photoEditor", {{"log", true}, {"state", true}}}}});
    EXPECT_EQ(errors(out), std::vector<json>{});
    ASSERT_FALSE(out.empty());
    const json expected = std::string(delegate) == "cancel"
                              ? json{{"report", "hx_PhotoEditingControllerDidCancel:"}, {"photoEdit", nullptr}}
                              : json{{"report", "hx_PhotoEditingController:didCancelPhotoEdit:"}, {"photoEdit", nullptr}};
    EXPECT_EQ(out.back(), (json{{"photoEditor", {{"reports", {expected}}, {"state", {{"open", false}}}}}})) << delegate;
  }
}

TEST_F(HXPhotoEditorHostTest, BadLinesAreAnsweredWithErrors) {
  const auto image = picture(60, 40, 60);
  auto out = run({{{"photoEditor", 1}},
                  {{"photoEditor", {{"image", dir_.file("missing.png")}}}},
                  {{"photoEditor", {{"image", image}, {"operationType", -1}}}},
                  open(image, {{"attributes", {{"HXPhotoEditDrawColorAttributeName", json::array({1})}}}}),
                  {{"photoEditor", {{"image", image}, {"delegate", "other"}}}},
                  open(image), advance(1), open(image)});
  std::erase_if(out, [](const json& line) { return line.contains("sysEvent"); });  // the editor's forced portrait
  ASSERT_EQ(out.size(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(out[i].contains("error")) << i;
  EXPECT_EQ(out[1]["error"], "cannot read the picture " + dir_.file("missing.png"));
  EXPECT_EQ(out[5]["error"], "a photo editor is open");
}

}  // namespace
