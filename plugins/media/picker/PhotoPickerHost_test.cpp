// The album picker through the app binary, opened by the host's picker line with settings no
// page option reaches: Done's minimum count, assets only, the iCloud wait and what the library
// line changes under a selection; the video page and the camera cell.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "plugins/media/picker/LibraryHostLine.h"

using json = nlohmann::json;

namespace {
const json kAdvance = {{"advance", 1}};
const json kLog = {{"photoPicker", {{"log", true}}}};

json open(const json& settings) { return {{"photoPicker", {{"open", settings}}}}; }
json tapTitle(const std::string& title) { return {{"tap", {{"title", title}}}}; }
// The select mark of a grid cell on the default phone: four columns under the bar.
json tapSelect(int column) { return {{"tap", {{"point", {76 + 100 * column, 111}}}}}; }

class PhotoPickerHostTest : public ::testing::Test {
 protected:
  // The host's lines after a library of `count` photos (oldest first); `ids` gets theirs.
  std::vector<json> run(int count, const std::vector<json>& more, bool cloudLast = false) {
    std::vector<json> in = {library({{"permission", "authorized"}})};
    for (int i = 0; i < count; ++i) {
      const std::string photo = media.file("photo" + std::to_string(i) + ".jpg");
      EXPECT_TRUE(VNTestMedia::writePicture(photo, 40 + 10 * i, 30, "jpg"));
      in.push_back(library({{"add", {{"file", photo}, {"cloud", cloudLast && i == count - 1}}}}));
    }
    in.insert(in.end(), more.begin(), more.end());
    std::vector<std::string> texts;
    for (const auto& line : in) texts.push_back(line.dump());
    const HostRun host = runHost(sandbox.path(), texts);
    EXPECT_EQ(host.exitCode, 0);  // the app ends cleanly, a picker still on screen or not
    std::vector<json> lines;
    for (const auto& text : host.lines)
      if (!text.empty()) lines.push_back(json::parse(text, nullptr, false));
    for (const auto& l : lines)
      if (l.contains("library") && l["library"].contains("added")) ids.push_back(l["library"]["added"]);
    return lines;
  }
  // What each log line printed: the reports so far.
  static std::vector<json> logs(const std::vector<json>& lines) {
    std::vector<json> out;
    for (const auto& l : lines)
      if (l.contains("photoPicker")) out.push_back(l["photoPicker"]["reports"]);
    return out;
  }
  static std::vector<json> errors(const std::vector<json>& lines) {
    std::vector<json> out;
    for (const auto& l : lines)
      if (l.contains("error")) out.push_back(l["error"]);
    return out;
  }
  static json photosReport(const json& assets, size_t photos) {
    return {{"report", "imagePickerController:didFinishPickingPhotos:sourceAssets:isSelectOriginalPhoto:infos:"},
            {"assets", assets},
            {"photos", photos},
            {"isSelectOriginalPhoto", false}};
  }
  TempDir sandbox, media;
  std::vector<std::string> ids;
};

TEST_F(PhotoPickerHostTest, FewerThanTheMinimumAlertsAndReportsNothing) {
  auto lines = run(3, {
      open({{"minImagesCount", 2}}), kAdvance,
      tapSelect(2), kAdvance, tapTitle("Done(1)"), kAdvance,
      tapTitle("Select a minimum of 2 photos"),  // the alert is up
      kLog,
      tapTitle("OK"), kAdvance,
      tapSelect(0), kAdvance, tapTitle("Done(2)"), kAdvance, kAdvance,
      kLog,
  });
  EXPECT_EQ(errors(lines), std::vector<json>{});
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(logs(lines), (std::vector<json>{json::array(), {photosReport({ids[2], ids[0]}, 2)}}));
}

TEST_F(PhotoPickerHostTest, OnAChinesePhoneThePickerSpeaksChinese) {
  auto lines = run(3, {
      {{"languages", "zh-Hans"}}, {{"languages", json::array()}},  // not lists of names: refused
      {{"languages", {"zh-Hans-CN", "en-US"}}},
      open({{"minImagesCount", 2}}), kAdvance,
      tapSelect(2), kAdvance, tapTitle("完成(1)"), kAdvance,
      tapTitle("请至少选择 2 张照片"),  // the alert is up
      tapTitle("好"), kAdvance,
      tapSelect(0), kAdvance, tapTitle("完成(2)"), kAdvance, kAdvance,
      kLog,
  });
  const json refused = "\"languages\" takes a list of 1 to 16 language names such as \"zh-Hans-CN\"";
  EXPECT_EQ(errors(lines), (std::vector<json>{refused, refused}));
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(logs(lines), (std::vector<json>{{photosReport({ids[2], ids[0]}, 2)}}));
}

TEST_F(PhotoPickerHostTest, AnAssetRemovedWhileSelectedLeavesTheSelectionAndAssetsOnlyRequestNoPictures) {
  // A first run learns the identifiers; a fresh library numbers its assets the same way.
  auto lines = run(3, {});
  ASSERT_EQ(ids.size(), 3u);
  const auto added = ids;
  ids.clear();
  lines = run(3, {
      open({{"onlyReturnAsset", true}}), kAdvance,
      tapSelect(0), kAdvance, tapSelect(1), kAdvance, tapSelect(2), kAdvance,
      library({{"remove", added[1]}}), kAdvance,
      tapTitle("Done(3)"), kAdvance, kAdvance,  // the grid counts it until Done
      kLog,
  });
  EXPECT_EQ(errors(lines), std::vector<json>{});
  ASSERT_EQ(ids, added);
  EXPECT_EQ(logs(lines), (std::vector<json>{{photosReport({ids[0], ids[2]}, 0)}}));
}

TEST_F(PhotoPickerHostTest, ACloudOnlyPhotoHoldsDoneBehindTheICloudAlertUntilItIsIn) {
  auto lines = run(3, {
      open(json::object()), kAdvance,
      tapSelect(0), kAdvance, tapSelect(2), tapTitle("Done(2)"),  // before the cell's own download ends
      {{"advance", 0.6}},
      tapTitle("Synchronizing photos from iCloud"),  // the alert, in place of the HUD
      kLog,
      {{"advance", 2}}, kAdvance,
      kLog,
  }, true);
  EXPECT_EQ(errors(lines), std::vector<json>{});
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(logs(lines), (std::vector<json>{json::array(), {photosReport({ids[0], ids[2]}, 2)}}));
}

// One item alone in the grid's first row sits at its centre.
const json kTapAlone = {{"tap", {{"point", {195, 141}}}}};

TEST_F(PhotoPickerHostTest, TheVideoPageReportsOnceAndTheCameraCellsCaptureIsPickedAtOnce) {
  EXPECT_TRUE(VNTestMedia::writeClip(media.file("clip.mp4"), 64, 48, 10, 5, false));
  EXPECT_TRUE(VNTestMedia::writePicture(media.file("shot.jpg"), 60, 30, "jpg"));
  auto lines = run(0, {
      library({{"add", {{"file", media.file("clip.mp4")}}}}),
      open({{"allowPickingImage", false}, {"allowTakeVideo", false}, {"maxImagesCount", 1}}), kAdvance,
      kTapAlone, kAdvance,  // the video page
      tapTitle("Done"), tapTitle("Done"), kAdvance, kAdvance,
      kLog,
      {{"camera", {{"permission", "authorized"}}}},
      open({{"allowPickingVideo", false}, {"maxImagesCount", 1}}), kAdvance,
      kTapAlone, kAdvance,  // the camera cell, alone: the video is not shown
      {{"camera", {{"photo", media.file("shot.jpg")}}}}, kAdvance, kAdvance,
      kLog,
      library({{"list", true}}),
  });
  EXPECT_EQ(errors(lines), std::vector<json>{});
  ASSERT_EQ(ids.size(), 1u);
  json listed;
  for (const auto& l : lines)
    if (l.contains("library") && l["library"].contains("assets")) listed = l["library"]["assets"];
  ASSERT_EQ(listed.size(), 2u) << listed;  // the capture is a new library asset
  EXPECT_EQ(listed[1]["pixelWidth"], 60);
  const json video = {{"report", "imagePickerController:didFinishPickingVideo:sourceAssets:isSelectOriginalPhoto:"},
                      {"asset", ids[0]},
                      {"cover", true}};
  EXPECT_EQ(logs(lines), (std::vector<json>{{video}, {photosReport(json::array({listed[1]["id"]}), 1)}}));
}

TEST_F(PhotoPickerHostTest, BadLinesChangeNothing) {
  auto lines = run(0, {
      {{"photoPicker", true}},
      open({{"minImagesCount", -1}}),
      open({{"allowTakePicture", 1}}),
      open({{"colour", "red"}}),
      kLog,
  });
  EXPECT_EQ(errors(lines).size(), 4u);
  EXPECT_EQ(logs(lines), std::vector<json>{json::array()});
}
}  // namespace
