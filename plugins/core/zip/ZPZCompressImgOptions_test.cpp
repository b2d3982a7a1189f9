/*
 * Checks how a picture call's JSON options turn into the parsed record, with a table of inputs and
 * expected values for most topics. The fixture builds an app whose documents folder lies in a
 * temporary sandbox. Quality, rotation, format and paths are ready after parsing; the scale size
 * and the clip need a second call with the picture's size, here 1000 by 800.
 */
#include "plugins/core/zip/ZPZCompressImgOptions.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/testing/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
class ZPZCompressImgOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NSSandbox::setHome(sandbox.path());
    QLRCoreAppInfo info;
    info.appID = "ZipTest";
    info.wwwPath = sandbox.file("bundle/www");
    info.documentPath = sandbox.file("Library/apps/ZipTest/doc");
    fs::create_directories(info.documentPath);
    app = std::make_shared<QLRCoreApp>(info, std::map<std::string, QLRFeatureInfo>{}, json::object());
  }

  // The .jpg name makes JPEG the format unless a test says otherwise. The file itself is not made,
  // as parsing works on names alone.
  std::shared_ptr<ZPZCompressImgOptions> parse(json options) {
    if (!options.contains("src")) options["src"] = "_doc/in.jpg";
    return ZPZCompressImgOptions::parse(options, *app, "file://" + sandbox.file("bundle/www/pages/"));
  }

  static std::string text(CGSize s) { return std::to_string(std::lround(s.width)) + "x" + std::to_string(std::lround(s.height)); }
  static std::string text(CGRect r) {
    return std::to_string(std::lround(r.origin.x)) + "," + std::to_string(std::lround(r.origin.y)) + " " + text(r.size);
  }

  // Declared before the app, so it is destroyed after it.
  TempDir sandbox;
  std::shared_ptr<QLRCoreApp> app;
};
}  // namespace

TEST_F(ZPZCompressImgOptionsTest, Quality) {
  // A percentage becomes a fraction of at most 1: 80 gives 0.8, 250 gives 1. Negatives become
  // 0.001, while a plain 0 stays 0. Decimals are cut first, so 80.9 counts as 80; true counts as 1
  // and gives 0.01. Text without digits reads as 0, but an object cannot be read and leaves the
  // default 0.5.
  const std::vector<std::pair<json, double>> cases = {
      {nullptr, 0.5}, {0, 0.0}, {-5, 0.001}, {250, 1.0}, {80, 0.8}, {"80", 0.8}, {"-5", 0.001},
      {80.9, 0.8},    {"abc", 0.0}, {true, 0.01}, {json::object(), 0.5},
  };
  for (const auto& [quality, expected] : cases) {
    json options = json::object();
    if (!quality.is_null()) options["quality"] = quality;
    EXPECT_DOUBLE_EQ(parse(options)->outputQuality, expected) << quality.dump();
  }
}

TEST_F(ZPZCompressImgOptionsTest, RotateKeepsOnlyQuarterTurns) {
  // The value is cut to a whole number and must then equal a quarter turn exactly: 90.5 passes as
  // 90, but 360 and -90 are not folded into range and give 0.
  const std::vector<std::pair<json, int64_t>> cases = {
      {90, 90}, {"180", 180}, {270, 270}, {45, 0}, {360, 0}, {-90, 0}, {"x", 0}, {nullptr, 0}, {90.5, 90},
  };
  for (const auto& [rotate, expected] : cases) EXPECT_EQ(parse({{"rotate", rotate}})->transform, expected) << rotate.dump();
}

TEST_F(ZPZCompressImgOptionsTest, FormatFromTheOptionElseTheSourceName) {
  struct Case {
    json format;
    std::string src;
    int64_t expected;
  };
  // Letter case is ignored in the option and in the extension. An unknown format falls back to the
  // source's name, so "gif" with a.png still gives 1.
  const std::vector<Case> cases = {
      {"png", "_doc/a.jpg", 1}, {"JPEG", "_doc/a.png", 0}, {"Jpg", "_doc/a.png", 0}, {nullptr, "_doc/a.PNG", 1},
      {nullptr, "_doc/a.jpeg", 0}, {nullptr, "_doc/a.webp", 0}, {nullptr, "_doc/noext", 0}, {"gif", "_doc/a.png", 1},
  };
  for (const auto& c : cases) {
    json options = {{"src", c.src}};
    if (!c.format.is_null()) options["format"] = c.format;
    EXPECT_EQ(parse(options)->outputFormat, c.expected) << c.format.dump() << " " << c.src;
  }
}

TEST_F(ZPZCompressImgOptionsTest, SourceAndOutputPaths) {
  const std::string doc = app->appInfo().documentPath;
  EXPECT_EQ(parse({{"src", "/abs/in.png"}})->inputPath, "/abs/in.png");
  EXPECT_EQ(parse({{"src", "img/in.png"}})->inputPath, sandbox.file("bundle/www/pages/img/in.png"));
  EXPECT_EQ(parse({{"src", "_doc/in.png"}})->inputPath, doc + "/in.png");
  // A source that is not text leaves the path empty, which compressImageNow answers as
  // kPathMissing.
  EXPECT_EQ(parse({{"src", 5}})->inputPath, "");

  // No "dst": a fresh name in the documents, held by an empty file.
  auto fresh = parse(json::object());
  EXPECT_EQ(fs::path(fresh->outputPath).parent_path().string(), doc);
  EXPECT_EQ(fs::path(fresh->outputPath).filename().string().rfind("compressImg_", 0), 0u);
  EXPECT_EQ(fs::path(fresh->outputPath).extension().string(), ".jpg");
  EXPECT_TRUE(fresh->isReservedOutput);
  EXPECT_TRUE(fs::exists(fresh->outputPath));
  EXPECT_NE(parse(json::object())->outputPath, fresh->outputPath);  // the clock stands still in tests

  // A named file is used as named; a folder gets a fresh name inside.
  EXPECT_EQ(parse({{"dst", "_doc/out/x.png"}})->outputPath, doc + "/out/x.png");
  // Not reserved, so a failed compression leaves the page's own file alone.
  EXPECT_FALSE(parse({{"dst", "_doc/out/x.png"}})->isReservedOutput);
  auto inFolder = parse({{"dst", "_doc/out/"}, {"format", "png"}});
  EXPECT_EQ(fs::path(inFolder->outputPath).parent_path().string(), doc + "/out");
  EXPECT_EQ(fs::path(inFolder->outputPath).extension().string(), ".png");
  // Nothing is made where pages may not write.
  EXPECT_EQ(parse({{"dst", "/outside/folder/"}})->outputPath, "/outside/folder");
  EXPECT_FALSE(fs::exists("/outside"));

  EXPECT_TRUE(parse({{"overwrite", 1}})->isOverwrite);
  EXPECT_TRUE(parse({{"overwrite", true}})->isOverwrite);
  EXPECT_FALSE(parse({{"overwrite", "yes"}})->isOverwrite);
  EXPECT_FALSE(parse(json::object())->isOverwrite);
}

TEST_F(ZPZCompressImgOptionsTest, ScaleSize) {
  struct Case {
    json width, height;
    std::string size;
  };
  // The picture's ratio is 1.25, so a width of 500 gives a height of 500 / 1.25 = 400, and a
  // height of 200 gives a width of 250. Width and height together ignore the ratio. "auto" does
  // not count, 0 and below mean the full length, and 2000 shows that enlarging is allowed.
  const std::vector<Case> cases = {
      {"500px", nullptr, "500x400"}, {nullptr, "400", "500x400"}, {"50%", nullptr, "500x400"},
      {300, 300, "300x300"},         {nullptr, nullptr, "1000x800"}, {0, nullptr, "1000x800"},
      {-20, nullptr, "1000x800"},    {"auto", "200px", "250x200"},  {2000, nullptr, "2000x1600"},
  };
  for (const auto& c : cases) {
    json options = json::object();
    if (!c.width.is_null()) options["width"] = c.width;
    if (!c.height.is_null()) options["height"] = c.height;
    auto parsed = parse(options);
    parsed->parseScaleSize(CGSizeMake(1000, 800));
    EXPECT_EQ(text(parsed->outputSize), c.size) << options.dump();
  }
}

TEST_F(ZPZCompressImgOptionsTest, Clip) {
  struct Case {
    json clip;
    bool valid;
    std::string rect;
  };
  // From left 900 only 100 remain: a width of 500 does not fit and is dropped, which leaves the
  // whole rest, 100x800. A height of 400 does fit; its width by the ratio, 400 * 1.25 = 500, is
  // then cut to 100. A corner on the far edge is invalid, as is a negative one, while unreadable
  // text counts as 0.
  const std::vector<Case> cases = {
      {nullptr, true, "0,0 1000x800"},
      {{{"left", 100}, {"top", 50}, {"width", 200}, {"height", 100}}, true, "100,50 200x100"},
      {{{"left", "10%"}, {"top", "25%"}}, true, "100,200 900x600"},
      {{{"left", 0}, {"top", 0}, {"width", 500}}, true, "0,0 500x400"},
      {{{"left", 900}, {"top", 0}, {"width", 500}}, true, "900,0 100x800"},  // cut back to the edge
      {{{"left", 900}, {"top", 0}, {"height", 400}}, true, "900,0 100x400"},
      {{{"left", 1000}, {"top", 0}}, false, ""},
      {{{"left", 0}, {"top", 800}}, false, ""},
      {{{"left", -1}, {"top", 0}}, false, ""},
      {{{"left", "x"}, {"top", "y"}, {"width", 10}, {"height", 10}}, true, "0,0 10x10"},
  };
  for (const auto& c : cases) {
    json options = json::object();
    if (!c.clip.is_null()) options["clip"] = c.clip;
    auto parsed = parse(options);
    parsed->parseClipSize(CGSizeMake(1000, 800));
    EXPECT_EQ(parsed->isClipValid, c.valid) << c.clip.dump();
    if (c.valid) {
      EXPECT_EQ(text(parsed->clipRect), c.rect) << c.clip.dump();
    }
  }
}
