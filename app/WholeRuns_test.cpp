// Whole runs of vexo-app, each ended as the system ends the app (the end of the input, or a
// quit line) while a screen is still open: every run must exit with status 0 and leave no
// sanitizer report, nothing of the app outliving its teardown. One row a run, one line a row;
// each row is its own ctest test, so rows run side by side.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/barcode/BarcodeTestImages.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/SpecialFiles.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"

using json = nlohmann::json;
using Lines = std::vector<json>;

namespace {
// Pictures and videos the rows hand to the phone, made in the row's own folder, and the
// special files they name inside the run's sandbox.
class RunMedia {
 public:
  explicit RunMedia(std::string sandbox) : sandbox_(std::move(sandbox)) {}
  // A 400 x 300 JPEG photo.
  std::string photo(const std::string& name = "photo.jpg") {
    const std::string path = dir_.file(name);
    EXPECT_TRUE(VNTestMedia::writePicture(path, 400, 300, "jpg"));
    return path;
  }
  // What the back camera sees: a QR code.
  std::string qrFrame() {
    const std::string path = dir_.file("qr.png");
    const auto png = BarcodeTestImages::cameraFrame("whole run")->pngData();
    EXPECT_TRUE(writeFileAtomically(path, png.data(), png.size()));
    return path;
  }
  std::string folder(const std::string& name) {
    std::filesystem::create_directories(dir_.file(name));
    return dir_.file(name);
  }
  // A numbered video of five frames at five a second, its red corner at the top-left.
  std::string video(const std::string& name, int width, int height) {
    VideoFixture fixture;
    fixture.width = width, fixture.height = height, fixture.fps = 5, fixture.frames = 5, fixture.numbered = true;
    EXPECT_TRUE(MediaFixtures::writeVideo(dir_.file(name), fixture));
    return dir_.file(name);
  }
  // A special file in the app's doc folder; answers its page path ("_doc/NAME").
  std::string inDocs(const std::string& name, SpecialFile kind) {
    const std::string docs = sandbox_ + "/Library/apps/VXSample/doc";
    std::filesystem::create_directories(docs);
    EXPECT_TRUE(SpecialFiles::make(docs + "/" + name, kind));
    return "_doc/" + name;
  }

 private:
  std::string sandbox_;
  TempDir dir_;
};

const json kQuit = {{"quit", true}};
json advance(double seconds = 1) { return {{"advance", seconds}}; }
json tap(double x, double y) { return {{"tap", {{"point", {x, y}}}}}; }
json tapTitle(const std::string& title) { return {{"tap", {{"title", title}}}}; }
Lines plus(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Page script calling a feature with callbacks under the row's own ids ("cb-...").
json exec(const std::string& page, const std::string& feature, const std::string& action, const json& args) {
  std::string script;
  for (const auto& id : args)
    if (id.is_string() && id.get<std::string>().rfind("cb-", 0) == 0)
      script += "__vexoBridge.on('" + id.get<std::string>() + "', function (r) {});";
  return evalLine(page, script + "__vexoBridge.exec('" + feature + "', '" + action + "', " + args.dump() + ");");
}

// ---- the photo library and the gallery's picker, in a shown window on the default phone ----
Lines libraryWithPhotos(RunMedia& media) {
  return {{{"library", {{"permission", "authorized"}}}},
          {{"library", {{"add", {{"file", media.photo("a.jpg")}}}}}},
          {{"library", {{"add", {{"file", media.photo("b.jpg")}}}}}},
          showEmptyWindowLine("main", "w1"), advance()};
}
json pick(const json& options) { return exec("w1", "Gallery", "pick", json::array({"cb-pick", options, ""})); }
const json kFirstCell = tap(50, 150), kFirstMark = tap(76, 111), kPreviewEdit = tap(30, 785);

Lines gridSelectionAndPreview(RunMedia& media) {
  return plus(libraryWithPhotos(media),
              {pick({{"multiple", true}}), advance(), kFirstMark, advance(), kFirstCell, advance(), advance()});
}
Lines editorFromThePreview(RunMedia& media) {
  return plus(libraryWithPhotos(media), {pick({{"editable", true}, {"filter", "image"}}), advance(), kFirstCell,
                                         advance(), advance(), kPreviewEdit, advance(), advance()});
}

// ---- the camera ----
json camera(const json& what) { return {{"camera", what}}; }
json capture(const json& options) { return exec("main", "Camera", "captureImage", json::array({"cb-camera", options})); }
const json kCrop = {{"crop", {{"width", 300}, {"height", 200}, {"quality", 90}}}};
// The size editor's clip toolbar along the bottom of the default phone.
const json kCropCancel = tap(32, 788), kCropDone = tap(358, 788);

Lines cameraPhoto(RunMedia& media) {
  return {camera({{"permission", "authorized"}}), capture(json::object()), advance(0.5),
          camera({{"photo", media.photo()}}), advance(0.5)};
}
Lines cameraScreenOpen(RunMedia&) { return {camera({{"permission", "authorized"}}), capture(json::object()), advance()}; }
Lines cameraCrop(RunMedia& media, const json& sizeEditorButton) {
  return {camera({{"permission", "authorized"}}), capture(kCrop), advance(0.5), camera({{"photo", media.photo()}}),
          advance(0.5), advance(0.5), sizeEditorButton, advance(0.5), advance()};
}

// ---- the photo editor, opened by its host line ----
json photoEditor(const json& what) { return {{"photoEditor", what}}; }
const json kEditorState = photoEditor({{"state", true}});
Lines photoEditorOpen(RunMedia& media) {
  return {photoEditor({{"image", media.photo()}, {"naviHeight", 64}, {"output", media.folder("out")}}), advance(),
          kEditorState};
}
// Each tool once, then Done: draw and splash strokes, a text, a sticker, a filter, a crop. A
// fresh sandbox shows each first-time tip once; a tap lets it go.
Lines photoEditorEachToolThenDone(RunMedia& media) {
  auto stroke = [](double y) { return json{{"drag", {{100, y}, {200, y + 10}, {300, y}}}, {"seconds", 0.3}}; };
  const json firstSticker = tap(54, 543), filterCell = tap(155, 745), clipOK = tap(358, 788), picture = tap(195, 300);
  return plus(photoEditorOpen(media), {
      photoEditor({{"tool", 1}}), stroke(400), advance(2), photoEditor({{"tool", 1}}),
      photoEditor({{"tool", 8}}), stroke(450), advance(2), photoEditor({{"tool", 8}}),
      photoEditor({{"tool", 4}}), advance(0.5), {{"type", "Hi"}}, tapTitle("Done"), advance(), tap(195, 422), advance(),
      photoEditor({{"tool", 2}}), advance(), firstSticker, advance(), firstSticker, advance(),
      photoEditor({{"tool", 16}}), advance(), filterCell, advance(),
      photoEditor({{"tool", 32}}), advance(), clipOK, advance(), picture, advance(),
      tapTitle("Done"), advance(), advance(), photoEditor({{"log", true}, {"state", true}}),
  });
}

// ---- the native page's map, with markers gathered into clusters ----
Lines mapWithMarkersAndClusters(RunMedia&) {
  return {showEmptyWindowLine("main", "w1"), advance(0.1), {{"nativePage", "w1"}},
          evalLine("w1", "var n = __vexoNativePage;"
                         "n.createElement('map', {ref: 'm', styles: {width: 750, height: 750},"
                         "  attributes: {latitude: 39.9, longitude: 116.4, markers: [{id: 7, latitude: 39.9, longitude: 116.4}]}});"
                         "n.callComponentMethod('m', 'initMarkerCluster', {enableDefaultStyle: true}, function () {});"
                         "n.callComponentMethod('m', 'on', 'markerClusterCreate', function () {});"
                         "n.callComponentMethod('m', 'addMarkers', {clear: true, markers: ["
                         "  {id: 1, latitude: 39.9, longitude: 116.4, joinCluster: true},"
                         "  {id: 2, latitude: 39.9001, longitude: 116.4001, joinCluster: true}]}, function () {});"),
          advance(0.3), tap(195, 195), advance(0.3)};
}

// ---- the barcode scan view, running on a shown window, reading what the camera sees ----
Lines scanViewReadingAFrame(RunMedia& media) {
  return {showEmptyWindowLine("main", "w1"), advance(0.1),
          evalLine("w1", "__vexoBridge.on('cb-scan', function (r) { console.log('read ' + r.status); });"
                         "__vexoBridge.exec('Barcode', 'Barcode', ['v1', 'cb-scan', 'b1', [0, 0, 320, 480], null, null]);"
                         "__vexoBridge.exec('Barcode', 'start', ['v1', {sound: 'none'}]);"),
          advance(0.5), camera({{"back", {media.qrFrame()}}, {"step", "back"}}), advance(0.5)};
}

// ---- sharing ----
Lines shareSheetOpen(RunMedia&) {
  return {exec("main", "Share", "sendWithSystem", json::array({"cb-share", {{"content", "C"}, {"href", "https://h.x/"}}})),
          advance(), {{"shareSheet", {{"log", true}}}}};
}
Lines sharePanelOpen(RunMedia&) {
  return {{{"sharePanel", {{"page", {{"title", "T"}, {"content", "C"}, {"href", "https://a.b/"}}}}}}, advance()};
}

// ---- the login page the messaging kit shows when the messaging app is not installed ----
Lines loginPageOpen(RunMedia&) {
  return {{{"messagingApp", {{"installed", false}, {"answers", {{"auth", {{"via", "none"}}}}}}}},
          exec("main", "OAuth", "getServices", json::array({"cb-services"})),
          exec("main", "OAuth", "login", json::array({"weixin", "cb-login", {{"state", "S1"}}})), advance()};
}

// ---- the video editor, opened by its host line ----
json videoEditor(const json& what) { return {{"videoEditor", what}}; }
// OK at the right of its top bar, under the top inset of the default phone.
const json kVideoEditorOK = tap(370, 69);
Lines videoEditorOpen(RunMedia& media) {
  return {videoEditor({{"video", media.video("clip.mp4", 320, 240)}, {"operationType", 64}}), advance(),
          videoEditor({{"state", true}})};
}
// Trimming: the trimmer's thumbnails are read from a portrait video (rows of 1440 bytes of
// BGRA, not whole blocks of the scaler) as the app ends.
Lines videoEditorTrimmingAPortraitVideo(RunMedia& media) {
  return {videoEditor({{"video", media.video("portrait.mp4", 360, 640)},
                       {"operationType", 64},
                       {"defaultOperationType", 64}}),
          advance(), videoEditor({{"state", true}})};
}
// Any edit (double speed), then OK in the top bar: the editor exports and is dismissed.
Lines videoEditorExport(RunMedia& media, int width, int height) {
  return {videoEditor({{"video", media.video("source.mp4", width, height)},
                       {"operationType", 125},
                       {"attributes", {{"HXVideoEditRateAttributeName", 2}}}}),
          advance(), kVideoEditorOK, advance()};
}
// The result record has its first frame and poster, and its file is `width` x `height`, upright.
void expectExported(const Lines& printed, int width, int height) {
  json edit;
  for (const auto& line : printed)
    if (line.contains("videoEditor") && line["videoEditor"].contains("report")) edit = line["videoEditor"]["videoEdit"];
  ASSERT_TRUE(edit.is_object()) << json(printed).dump();
  EXPECT_EQ(edit["editPreviewImage"], (json{width, height}));
  ASSERT_TRUE(edit["editPosterImage"].is_array());
  EXPECT_NEAR(edit["editPosterImage"][0].get<double>() / edit["editPosterImage"][1].get<double>(),
              double(width) / height, 0.02);
  const std::string file = edit["editFinalURL"].get<std::string>().substr(std::string("file://").size());
  const auto probed = MediaFixtures::probe(file);
  const ProbedStream* video = probed ? probed->stream("video") : nullptr;
  ASSERT_TRUE(video) << file;
  EXPECT_EQ(video->width, width);
  EXPECT_EQ(video->height, height);
  EXPECT_FALSE(video->rotation);
  const auto frames = MediaFixtures::decodeVideoFrames(file, 1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(MediaFixtures::topLeftIsRed(*frames[0])) << "upright";
}

// ---- a folder and a fifo named to the Barcode feature as the picture to scan ----
Lines barcodeScansOfAFolderAndAFifo(RunMedia& media) {
  const std::string folder = media.inDocs("cam", SpecialFile::Folder), fifo = media.inDocs("pipe.png", SpecialFile::Fifo);
  return {exec("main", "Barcode", "scan", json::array({"cb-folder", folder})),
          exec("main", "Barcode", "scan", json::array({"cb-fifo", fifo})), evalLine("main", "console.log('next');")};
}
Lines barcodeModuleScansOfAFolderAndAFifo(RunMedia& media) {
  const std::string folder = media.inDocs("cam", SpecialFile::Folder), fifo = media.inDocs("pipe.png", SpecialFile::Fifo);
  auto scan = [](const std::string& path) {
    return "__vexoNativePage.callModule('barcode', 'scan', '" + path +
           "', function (r) { console.log(JSON.stringify(r)); });";
  };
  return {{{"nativePage", "n1"}}, evalLine("n1", scan(folder)), evalLine("n1", scan(fifo)),
          evalLine("n1", "console.log('next');")};
}
// The callbacks answered and the texts logged (parsed where they are JSON), in the order printed.
std::vector<json> answersOf(const Lines& printed) {
  std::vector<json> answers;
  for (const auto& line : printed) {
    if (line.contains("callback")) answers.push_back({line["callback"], line["status"], line["message"]});
    if (!line.contains("console")) continue;
    const auto logged = json::parse(line["console"].get<std::string>(), nullptr, false);
    answers.push_back(logged.is_discarded() ? line["console"] : logged);
  }
  return answers;
}
// Each scan answered the not-found error, in order, and then the next line was answered.
void expectFeatureNotFoundThenNext(const Lines& printed) {
  const json notFound = {{"code", -4}, {"message", "NotFound"}};
  EXPECT_EQ(answersOf(printed), (std::vector<json>{{"cb-folder", 2, notFound}, {"cb-fifo", 2, notFound}, "next"}));
}
void expectModuleNotFoundThenNext(const Lines& printed) {
  const json notFound = {{"detail", {{"type", "fail"}, {"code", -4}, {"message", "NotFound"}}}};
  EXPECT_EQ(answersOf(printed), (std::vector<json>{notFound, notFound, "next"}));
}

struct WholeRun {
  const char* name;
  std::function<Lines(RunMedia&)> lines;  // what the user and the world do, before the app ends
  bool quits = false;                     // ends with {"quit": true}, else at the end of the input
  const char* shows = nullptr;            // printed once the screen is up, where it prints one
  std::function<void(const Lines&)> check = nullptr;  // of the printed lines, where a row needs more
};

const WholeRun kRuns[] = {
    {"AlbumGridWithASelectionAndThePreview", gridSelectionAndPreview},
    {"EditorOpenedFromThePreview", editorFromThePreview, true},
    {"CameraPhoto", cameraPhoto, false, R"("callback":"cb-camera","status":1,"message":"_doc/photo_)"},
    {"CameraScreenOpen", cameraScreenOpen, true},
    {"CameraCropDone", [](RunMedia& m) { return cameraCrop(m, kCropDone); }, false, R"("message":"_doc/photo_)"},
    {"CameraCropCancel", [](RunMedia& m) { return cameraCrop(m, kCropCancel); }, true},
    {"PhotoEditorOpen", photoEditorOpen, false, R"("open":true)"},
    {"PhotoEditorOpenQuit", photoEditorOpen, true, R"("open":true)"},
    {"PhotoEditorEachToolThenDone", photoEditorEachToolThenDone, false, "didFinishPhotoEdit:"},
    {"MapWithMarkersAndClusters", mapWithMarkersAndClusters},
    {"ScanViewReadingAFrame", scanViewReadingAFrame, false, "read 1"},
    {"ShareSheetOpen", shareSheetOpen, true, R"("offers":[{"items":["text: C")"},
    {"SharePanelOpen", sharePanelOpen},
    {"LoginPageOpen", loginPageOpen},
    {"VideoEditorOpen", videoEditorOpen, false, R"("open":true)"},
    {"VideoEditorOpenQuit", videoEditorOpen, true, R"("open":true)"},
    {"VideoEditorTrimmingAPortraitVideo", videoEditorTrimmingAPortraitVideo, true, R"("clipping":true)"},
    {"VideoEditorAfterALandscapeExport", [](RunMedia& m) { return videoEditorExport(m, 320, 240); }, false, nullptr,
     [](const Lines& printed) { expectExported(printed, 320, 240); }},
    {"VideoEditorAfterAPortraitExport", [](RunMedia& m) { return videoEditorExport(m, 1080, 1920); }, true, nullptr,
     [](const Lines& printed) { expectExported(printed, 1080, 1920); }},
    {"BarcodeScansOfAFolderAndAFifo", barcodeScansOfAFolderAndAFifo, false, nullptr, expectFeatureNotFoundThenNext},
    {"BarcodeModuleScansOfAFolderAndAFifo", barcodeModuleScansOfAFolderAndAFifo, false, nullptr,
     expectModuleNotFoundThenNext},
};

void PrintTo(const WholeRun& run, std::ostream* out) { *out << run.name; }

class WholeRunTest : public ::testing::TestWithParam<WholeRun> {};

TEST_P(WholeRunTest, EndsCleanly) {
  TempDir sandbox;
  RunMedia media(sandbox.path());
  std::vector<std::string> in;
  for (const auto& line : GetParam().lines(media)) in.push_back(line.dump());
  if (GetParam().quits) in.push_back(kQuit.dump());
  const HostRun run = runHost(sandbox.path(), in);
  EXPECT_EQ(faultOfRun(run), "");
  // A row that never reached its screen would prove nothing.
  std::string printed;
  Lines parsed;
  for (const auto& line : run.lines) {
    parsed.push_back(json::parse(line, nullptr, false));
    EXPECT_FALSE(parsed.back().contains("error") || parsed.back().contains("exception")) << line;
    printed += line + "\n";
  }
  if (GetParam().shows) {
    EXPECT_NE(printed.find(GetParam().shows), std::string::npos) << printed;
  }
  if (GetParam().check) GetParam().check(parsed);
}

INSTANTIATE_TEST_SUITE_P(Rows, WholeRunTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<WholeRun>& row) { return std::string(row.param.name); });
}  // namespace
