/*
 * Drives the camera plugin through page calls on a simulated device and checks the texts and files
 * the page gets back. A test sends captureImage or startVideoCapture with a callback id, plays the
 * user through the fixture's helpers, and reads the collected answers by that id. Permissions,
 * lenses and the device profile are set through shared current() objects, so the order of setup
 * and call decides the outcome. A capture has to end before the next one starts, or the later call
 * is answered "device busy".
 */
#include "plugins/media/camera/ZPCamera.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/device/SimulatedCameras.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/graphics/CGImage.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "plugins/media/camera/CameraFixture.h"
#include "plugins/media/camera/ZPImagePickerController.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPGalleryOption.h"
#include "plugins/media/shared/ZPCameraOption.h"

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
// Turns answers and written files into short texts, so a single comparison covers the status, code
// and message, or the format and size.
class ZPCameraTest : public CameraFixture {
 protected:
  // The one answer to `callbackId`, as text: "ok <path>" or "error <code> <text>".
  std::string answerTo(const std::string& callbackId) const {
    auto all = answersTo(callbackId);
    // A lost or doubled answer becomes text such as "2 answers" and fails the comparison with the
    // count in view.
    if (all.size() != 1) return std::to_string(all.size()) + " answers";
    if (all[0].contains("ok")) return "ok " + all[0]["ok"].get<std::string>();
    return "error " + all[0]["error"]["code"].dump() + " " + all[0]["error"]["message"].get<std::string>();
  }
  // The picture written at the answered page path: "<format> <width>x<height>".
  std::string written(const std::string& callbackId) const {
    auto all = answersTo(callbackId);
    if (all.size() != 1 || !all[0].contains("ok")) return "no file";
    auto bytes = readFileBytes(fileOf(all[0]["ok"]));
    if (!bytes || bytes->size() < 2) return "no file";
    auto decoded = CGImage::decode(*bytes, false);
    if (!decoded) return "not a picture";
    // JPEG data starts with 0xFF; other data that decodes is reported as png. The size comes from
    // the decoded pixels, so a photo that was not turned upright shows swapped sides.
    return std::string((*bytes)[0] == 0xFF ? "jpeg " : "png ") + std::to_string(decoded->frames[0]->width()) + "x" +
           std::to_string(decoded->frames[0]->height());
  }
  std::shared_ptr<UIViewController> shown() const { return root->presentedViewController(); }
  static std::vector<fs::path> filesIn(const std::string& folder) {
    std::vector<fs::path> out;
    // With the error code, a folder that does not exist gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) out.push_back(entry.path());
    return out;
  }
};
}  // namespace

TEST_F(ZPCameraTest, APhotoWithoutOptionsIsAJPEGInThePrivateDocumentsAt1280) {
  call("captureImage", json::array({"c1"}));
  auto picker = std::dynamic_pointer_cast<ZPImagePickerController>(shown());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->cameraDevice(), UIImagePickerControllerCameraDevice::Rear);
  EXPECT_EQ(picker->mediaTypes(), std::vector<std::string>{kUTTypeImage});
  EXPECT_EQ(picker->videoQuality(), 4);
  EXPECT_EQ(picker->imageExportPreset(), UIImagePickerControllerImageURLExportPreset::Current);
  EXPECT_TRUE(plugin()->hasPendingOperation());
  // The longer side of 640 is scaled by 1280 / 640 = 2, so 480 becomes 960.
  userTakesPhoto(picture("small.jpg", 640, 480));
  const std::string answer = answerTo("c1");
  ASSERT_EQ(answer.rfind("ok _doc/photo_", 0), 0u) << answer;
  EXPECT_EQ(answer.substr(answer.size() - 4), ".jpg");
  EXPECT_EQ(written("c1"), "jpeg 1280x960");  // enlarged to the longest side, not compressed
  EXPECT_FALSE(shown());
  EXPECT_FALSE(plugin()->hasPendingOperation());
  EXPECT_FALSE(plugin()->pickerController());
  // One finished photo asks the app window for one web view recovery.
  EXPECT_EQ(app()->appWindow().TEST_recoveries(), 1);
}

TEST_F(ZPCameraTest, EveryCaptureHandsItsCropFieldsToThePicker) {
  auto manager = VNQMImageManager::manager();
  manager->setOption(nullptr);
  call("captureImage", json{"c1", {{"crop", {{"width", 300}, {"height", 200}, {"quality", 80}, {"resize", false},
                                             {"saveToAlbum", true}}}}});
  userTakesPhoto(picture("p.jpg", 40, 30));
  // Holding the first option keeps its address in use, so the pointer comparison after the second
  // capture cannot match by accident.
  auto option = manager->option();
  ASSERT_TRUE(option);
  EXPECT_TRUE(option->crop);
  EXPECT_EQ(option->cropWidth, 300);
  EXPECT_EQ(option->cropHeight, 200);
  EXPECT_EQ(option->quality, 80);
  EXPECT_FALSE(option->resize);
  EXPECT_TRUE(option->saveToAlbum);
  EXPECT_EQ(option->filters, ZPGalleryOption().filters);  // a new gallery option, not the camera's
  call("captureImage", json::array({"c2"}));
  userTakesPhoto(picture("q.jpg", 40, 30));
  ASSERT_NE(manager->option(), option);
  // The second call has no crop fields and must not inherit those of the first.
  EXPECT_FALSE(manager->option()->crop);
  manager->setOption(nullptr);
}

TEST_F(ZPCameraTest, PhotosAreSizedByResolutionAnd1080Rule) {
  struct Case {
    json options;
    int width, height, orientation;
    std::string file;
  };
  // The scale is the wanted longest side divided by the photo's longer side: 1200x1600 at 960
  // gives 0.6 and 720x960. "low" keeps the size, so compression alone acts on 2400x1800: the
  // shorter side goes from 1800 to 1080, again 0.6, which gives 1440x1080. Orientation 6 swaps the
  // sides of 300x200.
  const std::vector<Case> cases = {
      {{{"sizeType", {"compressed"}}}, 2000, 1500, 1, "jpeg 1280x960"},  // 960 is below 1080: only re-encoded
      {{{"resolution", "640*480"}}, 1600, 1200, 1, "jpeg 640x480"},
      {{{"resolution", "960*540"}}, 1200, 1600, 1, "jpeg 720x960"},
      {{{"resolution", "high"}}, 300, 200, 6, "jpeg 200x300"},  // kept, but turned upright
      {{{"resolution", "low"}, {"sizeType", {"compressed"}}}, 2400, 1800, 1, "jpeg 1440x1080"},
      {{{"format", "png"}}, 320, 240, 1, "png 1280x960"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new id for each case, because written() accepts an id with exactly one answer.
    const std::string cb = "p" + std::to_string(n++);
    call("captureImage", json{cb, c.options});
    userTakesPhoto(picture("p.jpg", c.width, c.height, c.orientation));
    EXPECT_EQ(written(cb), c.file) << c.options;
  }
  // p5 is the sixth case, the PNG one; a case inserted before it would shift this id.
  EXPECT_NE(answerTo("p5").find(".png"), std::string::npos);
}

TEST_F(ZPCameraTest, RefusalsAnswerTheirTexts) {
  // The refusals run one after another without any cleanup. That works because a refused call
  // leaves no capture pending; otherwise the next one would hear "device busy".
  SimulatedCameras::current().setPermission(CameraPermission::Denied);
  call("captureImage", json::array({"denied"}));
  SimulatedCameras::current().setPermission(CameraPermission::Restricted);
  call("startVideoCapture", json::array({"restricted"}));
  // An undetermined permission brings up the system prompt, which is answered with no here.
  SimulatedCameras::current().setPermission(CameraPermission::NotDetermined);
  SimulatedCameras::current().setPromptAnswer(false);
  call("captureImage", json::array({"refusedPrompt"}));
  // The denied and restricted calls before it must not have prompted, so the count is one.
  EXPECT_EQ(SimulatedCameras::current().promptsShown(), 1);
  // The camera is asked before the microphone, so it has to be allowed again for the microphone's
  // refusal to show.
  SimulatedCameras::current().setPermission(CameraPermission::Authorized);
  Microphone::current().setPermission(Microphone::Permission::Denied);
  call("startVideoCapture", json::array({"noMicrophone"}));
  Microphone::current().setPermission(Microphone::Permission::NotDetermined);
  Microphone::current().setPromptAnswer(false);
  call("startVideoCapture", json::array({"refusedMicrophone"}));
  // With both permissions granted, the two calls below get as far as the checks of the device
  // itself.
  Microphone::current().setPermission(Microphone::Permission::Authorized);
  SimulatedCameras::current().setPresent(CameraPosition::Front, false);
  SimulatedCameras::current().setLens(CameraPosition::Back, {true, false});
  // Index 2 asks for the front camera, which was just removed.
  call("captureImage", json{"front", {{"index", 2}}});
  call("startVideoCapture", json::array({"video"}));
  EXPECT_EQ(answerTo("denied"), "error 2 No filming permission");
  EXPECT_EQ(answerTo("restricted"), "error 2 No filming permission");
  EXPECT_EQ(answerTo("refusedPrompt"), "error 2 No filming permission");
  EXPECT_EQ(answerTo("noMicrophone"), "error 2 No microphone permissions");
  EXPECT_EQ(answerTo("refusedMicrophone"), "error 2 No microphone permissions");
  EXPECT_EQ(answerTo("front"), "error 2 device invalid");
  EXPECT_EQ(answerTo("video"), "error 2 no support");
  EXPECT_FALSE(shown());
  EXPECT_FALSE(plugin()->hasPendingOperation());
}

// A video needs both permissions, so two prompts are granted in one call: the camera's, then the
// microphone's.
TEST_F(ZPCameraTest, AGrantedPromptOpensTheCamera) {
  SimulatedCameras::current().setPermission(CameraPermission::NotDetermined);
  Microphone::current().setPermission(Microphone::Permission::NotDetermined);
  call("startVideoCapture", json::array({"v"}));
  EXPECT_TRUE(std::dynamic_pointer_cast<ZPImagePickerController>(shown()));
  EXPECT_EQ(ZPCamera::authorizationStatusForVideoType(), "authorized");
  EXPECT_EQ(Microphone::current().permission(), Microphone::Permission::Authorized);
}

TEST_F(ZPCameraTest, ABusyCameraRefusesWithoutTakingTheOpenCapturesAnswers) {
  call("captureImage", json{"first", {{"format", "png"}}});
  call("captureImage", json{"second", {{"format", "jpg"}}});
  EXPECT_EQ(answerTo("second"), "error 2 device busy");
  // The refused call must not replace the options of the open one. If it did, the later cancel
  // would answer "second", and the first photo would be written as a JPEG instead of a PNG
  // (encoding type 0).
  EXPECT_EQ(plugin()->TEST_options()->callbackId, "first");
  EXPECT_EQ(plugin()->TEST_options()->encodingType, 0);
  userCancels();
  EXPECT_EQ(answerTo("first"), "error 2 cancel");
  // Still the one busy answer: the cancel went to the first call alone.
  EXPECT_EQ(answersTo("second").size(), 1u);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(plugin()->hasPendingOperation());
}

TEST_F(ZPCameraTest, AFileOutsideTheWritableRootsIsRefusedBeforeTheCameraOpens) {
  const std::string outside = sandbox.file("../elsewhere.jpg");
  // Four ways out of the writable roots: climbing with "..", the app's own _www folder, an
  // absolute system path, and a path just above the sandbox.
  const json names[] = {"_doc/../../../x.jpg", "_www/x.jpg", "/etc/x.jpg", outside};
  int n = 0;
  for (const auto& name : names) {
    call("captureImage", json{"p" + std::to_string(n), {{"filename", name}}});
    call("startVideoCapture", json{"v" + std::to_string(n), {{"filename", name}}});
    // The refusal arrives without a picker ever being shown, and its text depends on whether a
    // photo or a video was asked for.
    EXPECT_EQ(answerTo("p" + std::to_string(n)), "error 2 Failed to save image") << name;
    EXPECT_EQ(answerTo("v" + std::to_string(n)), "error 2 Video export failed") << name;
    ++n;
  }
  EXPECT_FALSE(shown());
  EXPECT_FALSE(fs::exists(outside));
  // A trailing slash names a folder, so the generated photo_ name is placed inside it.
  call("captureImage", json{"ok", {{"filename", "_documents/shots/"}}});
  userTakesPhoto(picture("p.jpg", 40, 30));
  EXPECT_EQ(answerTo("ok").rfind("ok _documents/shots/photo_", 0), 0u) << answerTo("ok");
}

TEST_F(ZPCameraTest, APhotoThatCannotBeReadIsAFailureNotAPath) {
  const std::string notAPicture = media.file("notes.jpg");
  // The name says JPEG but the content is plain text, so no pixels can be decoded and writing the
  // photo returns false.
  std::ofstream(notAPicture) << "not a picture";
  call("captureImage", json::array({"c"}));
  userTakesPhoto(notAPicture);
  EXPECT_EQ(answerTo("c"), "error 2 Failed to save image");
  EXPECT_FALSE(plugin()->hasPendingOperation());
  // The picture is checked before the destination is created, so not even an empty file is left.
  EXPECT_TRUE(filesIn(app()->appInfo().documentPath).empty());
}

TEST_F(ZPCameraTest, VideosAreCopiedOrCompressedAndTheRecordingIsDeleted) {
  const std::string clip = movie("clip.mp4");
  // With compression off the recording is copied, which the byte comparison below relies on.
  call("startVideoCapture", json{"copy", {{"videoCompress", false}, {"videoMaximumDuration", 30}}});
  auto picker = std::dynamic_pointer_cast<ZPImagePickerController>(shown());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->videoMaximumDuration(), 30);
  EXPECT_EQ(picker->cameraCaptureMode(), UIImagePickerControllerCameraCaptureMode::Video);
  userRecords(clip);
  const std::string copied = answerTo("copy");
  ASSERT_EQ(copied.rfind("ok _doc/video_", 0), 0u) << copied;
  EXPECT_EQ(copied.substr(copied.size() - 4), ".mp4");
  EXPECT_EQ(readFileBytes(fileOf(copied.substr(3))), readFileBytes(clip));

  // Without options the video is compressed, so its bytes must differ from those of the clip.
  call("startVideoCapture", json::array({"compress"}));
  userRecords(clip);
  const std::string compressed = answerTo("compress");
  ASSERT_EQ(compressed.rfind("ok _doc/video_", 0), 0u) << compressed;
  EXPECT_NE(readFileBytes(fileOf(compressed.substr(3))), readFileBytes(clip));

  const std::string broken = media.file("broken.mov");
  // A recording that is no movie makes the export fail, and its temporary file has to be removed
  // as well.
  std::ofstream(broken) << "no video here";
  call("startVideoCapture", json::array({"broken"}));
  userRecords(broken);
  EXPECT_EQ(answerTo("broken"), "error 2 Video export failed");
  EXPECT_TRUE(filesIn(NSSandbox::tmp()).empty());  // every recording the picker handed over is gone
  EXPECT_FALSE(plugin()->hasPendingOperation());
}

TEST_F(ZPCameraTest, StopVideoCaptureEndsTheOpenRecordingOnly) {
  call("stopVideoCapture", json::array());  // nothing open: nothing happens
  EXPECT_TRUE(answers().empty());
  call("startVideoCapture", json{"v", {{"videoCompress", false}}});
  // The picker is open but has not started recording: the stop neither answers nor ends the
  // capture.
  call("stopVideoCapture", json::array());  // not recording yet
  EXPECT_TRUE(answers().empty());
  SimulatedCameras::current().act({CameraAction::Kind::Record, movie("m.mp4")});
  // The stop call carries no callback id; the finished video is answered to "v", the call that
  // opened the picker.
  call("stopVideoCapture", json::array());
  advance(0.5);
  EXPECT_EQ(answerTo("v").rfind("ok _doc/video_", 0), 0u) << answerTo("v");
}

TEST_F(ZPCameraTest, ClosingThePageDismissesThePickerAndAnswersNothing) {
  call("captureImage", json::array({"mine"}));
  ASSERT_TRUE(plugin()->pickerController());
  // Another page's camera object hears that page's close too; this page's camera stays open.
  PageCall other{"p2", "Camera", "getCamera", json::array(), true};
  ASSERT_FALSE(QLRCore::Instance()->execPageCall(other).error);
  app()->closeFrame("p2");
  runUntilIdle();
  EXPECT_TRUE(plugin()->hasPendingOperation());
  EXPECT_TRUE(shown());
  // Held here because closing the page may release the core's camera object, and its state is
  // still read afterwards.
  auto camera = plugin();
  app()->closeFrame("p1");
  advance(0.5);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(camera->hasPendingOperation());
  // A photo taken after the close must not reach the page that is gone.
  SimulatedCameras::current().act({CameraAction::Kind::Photo, picture("p.jpg", 40, 30)});
  advance(0.5);
  EXPECT_TRUE(answersTo("mine").empty());
}

TEST_F(ZPCameraTest, OnAnOlderTabletThePickerIsAPopoverAtTheAnchor) {
  auto profile = DeviceProfile::tablet();
  // A tablet on this system version gets the popover instead of a presented picker.
  profile.systemVersion = "7.1";
  Device::current().setProfile(profile);
  window->setFrame(CGRectMake(0, 0, 820, 1180));
  root->view()->setFrame(window->bounds());
  auto page = app()->openFrame("p1")->view();
  page->setFrame(window->bounds());
  call("captureImage", json::array({"c1"}));
  auto picker = plugin()->pickerController();
  ASSERT_TRUE(picker);
  // Kept in a local, since the plugin drops its picker when the capture ends and the popover's
  // visibility is checked after that.
  auto popover = picker->popoverController();
  ASSERT_TRUE(popover);
  EXPECT_FALSE(shown());  // not presented: in the popover
  EXPECT_TRUE(picker->popoverSupported());
  // The default anchor starts at the middle of the 820x1180 page, 410 and 590, and is moved up by
  // 240 to y = 350.
  EXPECT_EQ(popover->anchorRect().origin.x, 410);
  EXPECT_EQ(popover->anchorRect().origin.y, 590 - 240);
  EXPECT_EQ(popover->permittedArrowDirections(), UIPopoverArrowDirectionUp);
  // A tap outside dismisses the popover, which counts as a cancel and has to answer the page, as
  // the picker's own cancel button does.
  Device::current().touchscreen().tap({700, 1150});  // the user taps beside it
  advance(0.5);
  EXPECT_EQ(answerTo("c1"), "error 2 cancel");
  EXPECT_FALSE(plugin()->hasPendingOperation());
  EXPECT_FALSE(popover->isPopoverVisible());

  Device::current().rotate(3);
  advance(0.5);
  call("captureImage", json::array({"c2"}));
  // In this orientation the anchor lies 160 above the middle instead of 240. It is measured from
  // the page's centre, because the rotation may have changed the page's frame.
  EXPECT_EQ(plugin()->pickerController()->popoverController()->anchorRect().origin.y, page->center().y - 160);
  userTakesPhoto(picture("p.jpg", 40, 30));
  EXPECT_EQ(answerTo("c2").rfind("ok _doc/photo_", 0), 0u);

  // A rectangle given by the page replaces the default anchor, and the arrow may then point in any
  // direction instead of up.
  call("captureImage", json{"c3", {{"popover", {{"left", 20}, {"top", 10}, {"width", 100}, {"height", 50}}}}});
  popover = plugin()->pickerController()->popoverController();
  EXPECT_EQ(popover->anchorRect().origin.x, 20);
  EXPECT_EQ(popover->anchorRect().size.width, 100);
  EXPECT_EQ(popover->permittedArrowDirections(), UIPopoverArrowDirectionAny);
}

TEST_F(ZPCameraTest, PermissionStatusForTheNavigatorAndCallsWithoutArguments) {
  // Four system states map to three texts: restricted and denied both read "denied".
  const std::pair<CameraPermission, const char*> cases[] = {
      {CameraPermission::NotDetermined, "notDetermined"}, {CameraPermission::Restricted, "denied"},
      {CameraPermission::Denied, "denied"}, {CameraPermission::Authorized, "authorized"}};
  for (auto [state, text] : cases) {
    SimulatedCameras::current().setPermission(state);
    // Sent by class and method name through the class table, so both names have to stay registered
    // as they are.
    EXPECT_EQ(sendClassMessage<std::string>("ZPCamera", "authorizationStatusForVideoType"), text);
  }
  EXPECT_FALSE(pageCall("Camera", "getCamera", json::array(), true).syncText);
  // Null arguments leave no callback id to answer to, so the call must neither open the camera nor
  // send anything.
  PageCall bare{"p1", "Camera", "captureImage", nullptr, false};
  QLRCore::Instance()->execPageCall(bare);
  advance(0.5);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(answers().empty());
}
