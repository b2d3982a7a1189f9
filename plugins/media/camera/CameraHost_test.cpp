// The camera through the app binary: page calls, then the simulated user with the camera
// line ({"camera": ...}) taking photos and movies the test made, and the files answered.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/VNTestMedia.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
// Half a second of simulated time. The scripts put it after steps that open, close or process
// something, so that the next line meets a settled screen.
const json kAdvance = {{"advance", 0.5}};

// In `args` the callback id comes first and the options, when there are some, second; openCamera
// reads its options from index 1.
json call(const std::string& page, const std::string& action, const json& args) {
  return {{"page", page}, {"feature", "Camera"}, {"action", action}, {"args", args}};
}
json call(const std::string& action, const json& args) { return call("main", action, args); }
json camera(const json& what) { return {{"camera", what}}; }

// The messages the page received for `callbackId`.
std::vector<json> answersTo(const std::vector<json>& lines, const std::string& callbackId) {
  std::vector<json> out;
  // A success keeps its bare message, while any other status is wrapped under "error". A cancel
  // therefore becomes {"error": {"code": 2, "message": "cancel"}}, the very shape refusal()
  // builds. Lines without a callback read as "" and are passed over.
  for (const auto& l : lines)
    if (l.value("callback", "") == callbackId) out.push_back(l["status"] == 1 ? l["message"] : json{{"error", l["message"]}});
  return out;
}

// The code is fixed at 2 because ZPCamera::result puts that code into each answer that is not OK.
json refusal(const std::string& text) { return {{"error", {{"code", 2}, {"message", text}}}}; }

class CameraHostTest : public ::testing::Test {
 protected:
  // The sample app's private documents in the sandbox.
  std::string docFile(const std::string& pagePath) const {
    // "_doc/photo_1.jpg" loses its first five characters and becomes
    // Library/apps/VXSample/doc/photo_1.jpg. The path must be at least that long, since substr
    // throws when it starts past the end.
    return sandbox.file("Library/apps/VXSample/doc/" + pagePath.substr(std::string("_doc/").size()));
  }
  // "<format> <width>x<height>" of the picture at a page path.
  std::string pictureAt(const json& pagePath) const {
    // Problems come back as text instead of stopping the test, so a failed comparison prints what
    // went wrong beside the size it expected.
    if (!pagePath.is_string()) return "not a path: " + pagePath.dump();
    auto bytes = readFileBytes(docFile(pagePath.get<std::string>()));
    if (!bytes) return "no file";
    auto decoded = CGImage::decode(*bytes, false);
    if (!decoded) return "not a picture";
    // A JPEG starts with the byte 0xFF. Anything else that decoded is reported as png. Reading the
    // first byte is fine here because the decoding has already succeeded on these bytes.
    return std::string((*bytes)[0] == 0xFF ? "jpeg " : "png ") + std::to_string(decoded->frames[0]->width()) + "x" +
           std::to_string(decoded->frames[0]->height());
  }
  std::string picture(const std::string& name, int width, int height) {
    const std::string path = media.file(name);
    EXPECT_TRUE(VNTestMedia::writePicture(path, width, height, "jpg"));
    return path;
  }
  std::string movie(const std::string& name) {
    const std::string path = media.file(name);
    // The clip is 160 wide and 120 high. The movie test looks for that width again in the copied
    // and the compressed results.
    EXPECT_TRUE(VNTestMedia::writeClip(path, 160, 120, 10, 10, true));
    return path;
  }
  TempDir sandbox, media;
};
}  // namespace

// Three captures compare sizes after processing. The 640x480 shot grows to 1280x960 and the
// 4000x3000 one shrinks to the same size, while an explicit resolution of 640*480 gives exactly
// that, as PNG.
TEST_F(CameraHostTest, PhotosAreWrittenByResolutionFormatAndThe1080Rule) {
  const std::string big = picture("big.jpg", 4000, 3000), small = picture("small.jpg", 640, 480);
  // The first call meets an undecided permission which the simulated user then grants, so it
  // passes through the asking branch of authorize; the two later calls find the permission already
  // given.
  auto lines = runHostJSON(sandbox.path(), {
      camera({{"permission", "notDetermined"}, {"answer", true}}),
      call("captureImage", json::array({"plain"})), kAdvance, camera({{"photo", small}}), kAdvance,
      call("captureImage", json::array({"compressed", {{"sizeType", {"compressed"}}}})), kAdvance,
      camera({{"photo", big}}), kAdvance,
      call("captureImage", json::array({"png", {{"format", "png"}, {"resolution", "640*480"}}})), kAdvance,
      camera({{"photo", big}}), kAdvance,
  });
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "jpeg 1280x960"}, {"compressed", "jpeg 1280x960"}, {"png", "png 640x480"}};
  for (auto [cb, file] : cases) {
    auto answers = answersTo(lines, cb);
    // Exactly one answer per call: a second one would mean that a capture finished twice.
    ASSERT_EQ(answers.size(), 1u) << cb;
    ASSERT_TRUE(answers[0].is_string()) << answers[0];
    EXPECT_EQ(answers[0].get<std::string>().rfind("_doc/photo_", 0), 0u) << answers[0];
    EXPECT_EQ(pictureAt(answers[0]), file) << cb;
  }
}

// One script walks through the refusals in the order the plugin checks them: permission, chosen
// camera, capture mode, busy camera. A cancel, a refused microphone and a page closing under an
// open camera follow.
TEST_F(CameraHostTest, RefusalsAndCancelAnswerTheirTexts) {
  const std::string clip = movie("clip.mp4");
  const json navigator = {{"page", "main"}, {"feature", "Navigator"}, {"action", "checkPermission"},
                          {"args", {"camera"}}, {"sync", true}};
  // With no front camera, index 2 is "device invalid"; with a back camera that takes photos alone,
  // a movie is "no support". The call "busy" arrives while the camera of "cancelled" is still
  // open, so the cancel that follows must answer "cancelled" and not the refused call.
  auto lines = runHostJSON(sandbox.path(), {
      navigator, camera({{"permission", "denied"}}), navigator,
      call("captureImage", json::array({"denied"})), kAdvance,
      camera({{"permission", "authorized"}, {"present", {{"front", false}}}, {"takes", {{"back", {"photo"}}}}}),
      call("captureImage", json::array({"front", {{"index", 2}}})), kAdvance,
      call("startVideoCapture", json::array({"video"})), kAdvance,
      camera({{"present", {{"front", true}}}, {"takes", {{"back", {"photo", "video"}}, {"front", {"photo"}}}}}),
      call("captureImage", json::array({"cancelled"})), kAdvance,
      call("captureImage", json::array({"busy"})), kAdvance,
      camera({{"cancel", true}}), kAdvance,
      {{"microphone", {{"permission", "denied"}}}}, call("startVideoCapture", json::array({"mute"})), kAdvance,
      call("stopVideoCapture", json::array()), kAdvance,
      call("captureImage", json::array({"closed"})), kAdvance, {{"close", "main"}}, kAdvance,
  });
  std::vector<json> permissions;
  for (const auto& l : lines)
    if (l.contains("sync")) permissions.push_back(l["sync"]);
  // The synchronous answers are JSON texts, which is why the expected strings carry their own
  // quotation marks.
  EXPECT_EQ(permissions, (std::vector<json>{"\"undetermined\"", "\"denied\""}));  // the navigator finds the camera
  EXPECT_EQ(answersTo(lines, "denied"), std::vector<json>{refusal("No filming permission")});
  EXPECT_EQ(answersTo(lines, "front"), std::vector<json>{refusal("device invalid")});
  EXPECT_EQ(answersTo(lines, "video"), std::vector<json>{refusal("no support")});
  EXPECT_EQ(answersTo(lines, "busy"), std::vector<json>{refusal("device busy")});
  EXPECT_EQ(answersTo(lines, "cancelled"), std::vector<json>{refusal("cancel")});
  EXPECT_EQ(answersTo(lines, "mute"), std::vector<json>{refusal("No microphone permissions")});
  // Closing the page takes the camera down without any answer, as dismissImagePickerController
  // sends no result.
  EXPECT_TRUE(answersTo(lines, "closed").empty());
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
}

// Covers both ways a movie reaches its target, plain copy and compression, and a recording that
// cannot be exported. In each case the source recording has to be gone afterwards.
TEST_F(CameraHostTest, MoviesAreCopiedOrCompressedAndTheRecordingGoes) {
  const std::string clip = movie("clip.mp4"), broken = media.file("broken.mov");
  // Plain text under a movie's name: the compression cannot read it, which leads to the failure
  // answer.
  std::ofstream(broken) << "no video";
  // "movie" hands over a finished recording at once, whereas "record" leaves the camera recording
  // until the page's own stopVideoCapture ends it. Both have to arrive at the same delegate call.
  auto lines = runHostJSON(sandbox.path(), {
      camera({{"permission", "authorized"}}), {{"microphone", {{"permission", "authorized"}}}},
      call("startVideoCapture", json::array({"copy", {{"videoCompress", false}}})), kAdvance,
      camera({{"movie", clip}}), kAdvance,
      call("startVideoCapture", json::array({"compress"})), kAdvance,
      camera({{"record", clip}}), call("stopVideoCapture", json::array()), kAdvance,
      call("startVideoCapture", json::array({"broken"})), kAdvance, camera({{"movie", broken}}), kAdvance,
  });
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
  for (const char* cb : {"copy", "compress"}) {
    auto answers = answersTo(lines, cb);
    ASSERT_EQ(answers.size(), 1u) << cb;
    ASSERT_TRUE(answers[0].is_string()) << answers[0];
    const std::string path = answers[0];
    EXPECT_EQ(path.rfind("_doc/video_", 0), 0u) << path;
    EXPECT_EQ(fs::path(path).extension(), ".mp4");
    auto played = VNTestMedia::play(docFile(path));
    EXPECT_TRUE(played.ok) << cb;
    EXPECT_EQ(played.width, 160) << cb;
  }
  // Without compression the file must match byte for byte; playing it would not show a silent
  // re-encoding.
  EXPECT_EQ(readFileBytes(docFile(answersTo(lines, "copy")[0])), readFileBytes(clip));
  EXPECT_EQ(answersTo(lines, "broken"), std::vector<json>{refusal("Video export failed")});
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(sandbox.file("tmp"), ec));  // the picker's recordings are deleted
}

// The popover path needs a tablet, an old system and a page frame with a view, hence the device
// line and the window w1 ahead of the calls. The first capture uses the default rectangle, the
// second the one from its options.
TEST_F(CameraHostTest, OnAnOlderTabletThePickerIsAPopoverInTheCallingWindow) {
  const std::string shotDefault = sandbox.file("default.png"), shotAnchored = sandbox.file("anchored.png");
  const std::string small = picture("small.jpg", 64, 48);
  auto lines = runHostJSON(sandbox.path(), {
      {{"phone", "tablet"}, {"systemVersion", "7.0"}},
      camera({{"permission", "authorized"}}),
      showEmptyWindowLine("main", "w1"),
      kAdvance,
      call("w1", "captureImage", json::array({"c1"})), kAdvance, {{"snapshot", shotDefault}},
      camera({{"cancel", true}}), kAdvance,
      call("w1", "captureImage", json::array({"c2", {{"popover", {{"left", 20}, {"top", 100}, {"width", 60}, {"height", 40}}}}})),
      kAdvance, {{"snapshot", shotAnchored}}, camera({{"photo", small}}), kAdvance,
  });
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
  EXPECT_EQ(answersTo(lines, "c1"), std::vector<json>{refusal("cancel")});
  auto c2 = answersTo(lines, "c2");
  ASSERT_EQ(c2.size(), 1u);
  EXPECT_EQ(pictureAt(c2[0]), "jpeg 1280x960");
  // The black camera screen sits in a box, not over the whole screen; anchored, it hangs
  // below the option's rectangle at the left.
  auto isBlack = [](const std::string& png, int x, int y) {
    // Only opaque, pure black counts, which is what the empty camera screen shows; a dimmed page
    // behind the popover does not match.
    auto decoded = CGImage::decode(*readFileBytes(png), false);
    return decoded && decoded->frames[0]->pixelAt(x, y) == std::array<uint8_t, 4>{0, 0, 0, 255};
  };
  // The default box leaves both points free. The second rectangle spans 20 to 80 across and 100 to
  // 140 down, so the box covers (100, 300) below it, but neither (100, 100) beside it nor (700,
  // 300) far to the right.
  EXPECT_FALSE(isBlack(shotDefault, 700, 600));
  EXPECT_FALSE(isBlack(shotDefault, 400, 100));
  EXPECT_TRUE(isBlack(shotAnchored, 100, 300));
  EXPECT_FALSE(isBlack(shotAnchored, 700, 300));
  EXPECT_FALSE(isBlack(shotAnchored, 100, 100));
}

namespace {
json tap(double x, double y) { return {{"tap", {{"point", {x, y}}}}}; }
// The size editor's clip toolbar along the bottom of the default phone.
const json kCropCancel = tap(32, 788), kCropDone = tap(358, 788);
// The target size and the JPEG quality in percent. Both are checked on the written file.
const json kCrop300x200 = {{"crop", {{"width", 300}, {"height", 200}, {"quality", 90}}}};

// The first quantisation value of a JPEG's first table: 3 at quality 90 for the standard
// luminance table, 8 at the encoder's default of 75.
int firstQuantisationValue(const std::vector<uint8_t>& jpeg) {
  // After the marker FF DB come two length bytes and one byte for precision and table number, so
  // the first value sits at offset 5. The loop bound keeps that offset inside the data, and -1
  // means no table was found.
  for (size_t i = 0; i + 5 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB) return jpeg[i + 5];
  return -1;
}
}  // namespace

// The same 400x300 photo is cropped twice, once scaled to 300x200 and once with resize off. A
// plain capture then shows that the crop left nothing behind.
TEST_F(CameraHostTest, ACropIsWrittenAtItsSizeAndQuality) {
  const std::string wide = picture("wide.jpg", 400, 300), exact = picture("exact.jpg", 300, 200);
  // Each photo and each tap on the toolbar is followed by two pauses, because the camera and the
  // editor change places before the next step can work.
  auto lines = runHostJSON(sandbox.path(), {
      camera({{"permission", "authorized"}}),
      call("captureImage", json::array({"fitted", kCrop300x200})), kAdvance,
      camera({{"photo", wide}}), kAdvance, kAdvance,
      kCropDone, kAdvance, kAdvance,
      call("captureImage", json::array({"kept", {{"crop", {{"width", 300}, {"height", 200}, {"resize", false}}}}})),
      kAdvance, camera({{"photo", wide}}), kAdvance, kAdvance, kCropDone, kAdvance, kAdvance,
      call("captureImage", json::array({"after"})), kAdvance, camera({{"photo", exact}}), kAdvance,
  });
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
  auto fitted = answersTo(lines, "fitted");
  ASSERT_EQ(fitted.size(), 1u);
  ASSERT_TRUE(fitted[0].is_string()) << fitted[0];
  EXPECT_EQ(fitted[0].get<std::string>().rfind("_doc/photo_", 0), 0u) << fitted[0];
  EXPECT_EQ(pictureAt(fitted[0]), "jpeg 300x200");
  EXPECT_EQ(firstQuantisationValue(*readFileBytes(docFile(fitted[0]))), 3) << "JPEG quality 90";
  auto kept = answersTo(lines, "kept");
  ASSERT_EQ(kept.size(), 1u);
  // The editor's crop as it rendered it, 3:2 and not scaled to the crop size.
  const std::string keptPicture = pictureAt(kept[0]);
  // Only the shape is fixed without resizing: the width must differ from 300, yet width divided by
  // height must stay near 300 / 200 = 1.5.
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(keptPicture.c_str(), "jpeg %dx%d", &w, &h), 2) << keptPicture;
  EXPECT_NE(w, 300) << keptPicture;
  EXPECT_NEAR(double(w) / h, 1.5, 0.02) << keptPicture;
  auto after = answersTo(lines, "after");
  ASSERT_EQ(after.size(), 1u) << "the host is gone and the camera answers again";
  // The 300x200 photo is enlarged to a width of 1280, and 1280 * 200 / 300 gives 853 when rounded
  // down.
  EXPECT_EQ(pictureAt(after[0]), "jpeg 1280x853") << "a plain capture, processed as before";
}

// Leaving the editor with cancel is not an answer. The camera returns, and the call ends with
// either the next photo or a cancel on the camera itself; both endings are played here.
TEST_F(CameraHostTest, ACancelledCropOpensTheCameraAgainForTheSameCall) {
  const std::string wide = picture("wide.jpg", 400, 300);
  // The extra second after the editor's cancel leaves time for the editor to go and the camera to
  // open again before the next photo is fed.
  auto lines = runHostJSON(sandbox.path(), {
      camera({{"permission", "authorized"}}),
      call("captureImage", json::array({"again", kCrop300x200})), kAdvance,
      camera({{"photo", wide}}), kAdvance, kAdvance, kCropCancel, kAdvance, {{"advance", 1.0}},
      camera({{"photo", wide}}), kAdvance, kAdvance, kCropDone, kAdvance, kAdvance,
      call("captureImage", json::array({"cancelled", kCrop300x200})), kAdvance,
      camera({{"photo", wide}}), kAdvance, kAdvance, kCropCancel, kAdvance, {{"advance", 1.0}},
      camera({{"cancel", true}}), kAdvance,
  });
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
  auto again = answersTo(lines, "again");
  // One answer, although two photos were taken: the cancelled crop must have sent nothing.
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(pictureAt(again[0]), "jpeg 300x200");
  EXPECT_EQ(answersTo(lines, "cancelled"), std::vector<json>{refusal("cancel")});
}
