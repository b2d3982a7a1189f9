// The camera's fixed-size crop: the host, the size editor's hand-off and the three crop
// callbacks, called as the photo editor calls them (through the image manager, the success
// from its render queue). The editor itself is a stand-in controller here.
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewController.h"
#include "plugins/media/camera/CameraFixture.h"
#include "plugins/media/camera/ZPCamera.h"
#include "plugins/media/camera/ZPEmptyBlackViewController.h"
#include "plugins/media/camera/ZPImagePickerController.h"
#include "plugins/media/picker/VNPhotoEditorFactory.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/UIImageHXScaleToFit.h"
#include "plugins/media/shared/ZPCameraOption.h"

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
// Width and height together make this a fixed-size crop; the quality of 90 reaches the encoder as
// 0.9.
const json kCrop = {{"crop", {{"width", 300}, {"height", 200}, {"quality", 90}}}};

// Stands in for the photo editor on both sides: the installed factory records what prepareCrop
// hands over, and the editor helpers call back through the image manager. A test takes a photo
// first, because the crop callbacks are installed when the photo arrives.
class ZPCameraCropTest : public CameraFixture {
 protected:
  void SetUp() override {
    CameraFixture::SetUp();
    // The lambda captures this fixture, so TearDown has to uninstall it before the fixture goes
    // away.
    VNPhotoEditorFactory::install(
        [this](const std::shared_ptr<UIImage>& image, const std::shared_ptr<ZPBaseOption>& option) {
          editedImage = image;
          editorOption = option;
          auto editor = std::make_shared<UIViewController>();
          editors.push_back(editor);
          return editor;
        },
        nullptr);
  }
  // The image manager and the editor factory outlive a test. The cancel callback in particular
  // stays installed after a crop, so everything set here is cleared or the next test would start
  // with it.
  void TearDown() override {
    VNPhotoEditorFactory::install(nullptr, nullptr);
    auto manager = VNQMImageManager::manager();
    manager->setCropSuccessCallback(nullptr);
    manager->setCropFailCallback(nullptr);
    manager->setCropCancelCallback(nullptr);
    manager->setOriginalEditImage(nullptr);
    manager->setOption(nullptr);
    editors.clear();
    editedImage.reset();
    CameraFixture::TearDown();
  }

  // The one answer to `callbackId`: "ok <path>" or "error <code>".
  std::string answerTo(const std::string& callbackId) const {
    auto all = answersTo(callbackId);
    // A missing or repeated answer turns into text such as "0 answers", so a comparison with the
    // expected answer fails and shows the count.
    if (all.size() != 1) return std::to_string(all.size()) + " answers";
    if (all[0].contains("ok")) return "ok " + all[0]["ok"].get<std::string>();
    return "error " + all[0]["error"]["code"].dump();
  }
  // Null both when nothing is presented and when the picker was presented directly instead of
  // inside the host.
  std::shared_ptr<ZPEmptyBlackViewController> host() const {
    return std::dynamic_pointer_cast<ZPEmptyBlackViewController>(root->presentedViewController());
  }
  // The editor's render queue hands over the cropped picture, as the editor does.
  void editorSucceeds(const std::shared_ptr<UIImage>& cropped) {
    // The join makes sure the callback has returned. It leaves the answer and finishCrop to the
    // main thread, so the main queue must be drained before anything is checked.
    std::thread([cropped] {
      if (auto success = VNQMImageManager::manager()->takeCropOutcomeCallbacks().success) success(cropped);
    }).join();
    runUntilIdle();
    advance(0.5);
  }
  void editorFails() {
    // The error's own code of -1 is ignored by the plugin's callback: the page hears -5. The
    // answer is sent at once, while closing the host is queued on the main thread.
    if (auto fail = VNQMImageManager::manager()->takeCropOutcomeCallbacks().fail) fail(NSError{"zeli.crop.error", -1, {}});
    runUntilIdle();
    advance(0.5);
  }
  void editorCancels() {
    // The clock is not advanced here, because the editor is popped one second after the cancel and
    // the test measures that delay itself.
    if (auto cancel = VNQMImageManager::manager()->cropCancelCallback()) cancel(editors.back());
    runUntilIdle();
  }
  std::shared_ptr<UIImage> pictureOf(int width, int height) {
    return UIImage::imageWithContentsOfFile(picture("crop-" + std::to_string(width) + ".png", width, height));
  }

  std::vector<std::shared_ptr<UIViewController>> editors;
  // What the latest editor was made from: the photo taken and the option object passed with it.
  std::shared_ptr<UIImage> editedImage;
  std::shared_ptr<ZPBaseOption> editorOption;
};
}  // namespace

TEST_F(ZPCameraCropTest, ACropCaptureShowsTheCameraInAHostAndPushesTheSizeEditor) {
  call("captureImage", json{"c1", kCrop});
  auto shown = host();
  ASSERT_TRUE(shown) << "the host, not the picker, is presented";
  EXPECT_EQ(shown->modalPresentationStyle(), UIModalPresentationStyle::FullScreen);
  auto picker = std::dynamic_pointer_cast<ZPImagePickerController>(shown->imagePicker());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->view()->superview(), shown->view());
  EXPECT_FALSE(picker->parentViewController()) << "the picker's view only";

  // prepareCrop makes and pushes the editor in a block on the main queue, so the editor exists
  // once that block has run.
  userTakesPhoto(picture("p.jpg", 400, 300));
  ASSERT_EQ(editors.size(), 1u);
  EXPECT_EQ(picker->topViewController(), editors[0]) << "pushed onto the camera picker";
  EXPECT_EQ(editedImage, VNQMImageManager::manager()->originalEditImage());
  // Compared by address: prepareCrop passes mOptions itself, and cropSucceeded later encodes with
  // the same object.
  EXPECT_EQ(editorOption.get(), plugin()->TEST_options().get()) << "the camera's own options";
  EXPECT_EQ(answersTo("c1").size(), 0u) << "the photo is not processed otherwise";
  // The capture stays pending while the editor is open; finishCrop clears the flag.
  EXPECT_TRUE(plugin()->hasPendingOperation());
}

TEST_F(ZPCameraCropTest, ASuccessWritesTheFittedJPEGAndClosesTheHost) {
  call("captureImage", json{"c1", kCrop});
  userTakesPhoto(picture("p.jpg", 400, 300));
  // Wider than the requested 300x200, so a file of that size proves that the picture was fitted
  // before writing.
  auto cropped = pictureOf(360, 200);
  editorSucceeds(cropped);
  const std::string answer = answerTo("c1");
  // A search pinned to position 0 is a starts-with test; substr(3) below then drops the "ok " in
  // front of the page path.
  ASSERT_EQ(answer.rfind("ok _doc/photo_", 0), 0u) << answer;
  auto bytes = readFileBytes(fileOf(answer.substr(3)));
  ASSERT_TRUE(bytes);
  auto decoded = CGImage::decode(*bytes, false);
  ASSERT_TRUE(decoded);
  EXPECT_EQ((*bytes)[0], 0xFF);
  EXPECT_EQ(decoded->frames[0]->width(), 300);
  EXPECT_EQ(decoded->frames[0]->height(), 200);
  // Comparing whole files also pins the quality: 90 in the options must arrive as 0.9, and another
  // value would give other bytes.
  EXPECT_EQ(*bytes, UIImageJPEGRepresentation(*HXME_scaleToFitSize(cropped, CGSizeMake(300, 200)), 0.9))
      << "fitted, at quality 0.9";
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_FALSE(plugin()->hasPendingOperation());
  EXPECT_FALSE(plugin()->pickerController());
  EXPECT_FALSE(plugin()->editCanceled());
  EXPECT_EQ(app()->appWindow().TEST_recoveries(), 1);
}

TEST_F(ZPCameraCropTest, WithoutResizeOrAsPNGTheFileKeepsTheCroppedPicture) {
  // With resize off, the 360x240 picture keeps its size although the crop asks for 300x200, and
  // the png format selects the other encoder.
  call("captureImage", json{"c1", {{"crop", {{"width", 300}, {"height", 200}, {"resize", false}}}, {"format", "png"}}});
  userTakesPhoto(picture("p.jpg", 400, 300));
  editorSucceeds(pictureOf(360, 240));
  const std::string answer = answerTo("c1");
  ASSERT_EQ(answer.rfind("ok _doc/photo_", 0), 0u) << answer;
  auto bytes = readFileBytes(fileOf(answer.substr(3)));
  ASSERT_TRUE(bytes);
  EXPECT_EQ((*bytes)[0], 0x89) << "PNG";
  auto decoded = CGImage::decode(*bytes, false);
  EXPECT_EQ(decoded->frames[0]->width(), 360);
  EXPECT_EQ(decoded->frames[0]->height(), 240);
}

TEST_F(ZPCameraCropTest, FailuresAnswerMinusFiveAndCloseTheHost) {
  // The editor's failure, and successes that cannot be written (the file already there, or no
  // picture), all end the same way.
  for (const std::string how : {"fail", "taken", "empty"}) {
    // The way of failing doubles as the callback id, so the answers of the three rounds stay
    // apart.
    call("captureImage", json{how, kCrop});
    userTakesPhoto(picture("p.jpg", 400, 300));
    if (how == "fail") editorFails();
    if (how == "taken") {
      // The photo path is named when the camera opens; another file got there first.
      auto picker = plugin()->pickerController();
      ASSERT_TRUE(picker);
      // Creates the target with the 7 bytes of "earlier". Writing demands a fresh file, so the
      // crop takes the failure path and these bytes must survive.
      std::ofstream(picker->saveFileName()) << "earlier";
      editorSucceeds(pictureOf(300, 200));
      EXPECT_EQ(readFileBytes(picker->saveFileName()).value_or(std::vector<uint8_t>{}).size(), 7u) << "left alone";
    }
    // Without a picture there is nothing to encode, so the success callback also ends in
    // cropFailed.
    if (how == "empty") editorSucceeds(nullptr);
    EXPECT_EQ(answerTo(how), "error -5") << how;
    EXPECT_FALSE(root->presentedViewController()) << how;
    // A round that left the capture pending would make the next captureImage answer "device busy".
    EXPECT_FALSE(plugin()->hasPendingOperation()) << how;
    EXPECT_FALSE(plugin()->editCanceled()) << how;
  }
  // The page is still the plugin's: the next capture is answered.
  call("captureImage", json::array({"after"}));
  // This call has no crop options, so the photo takes the ordinary route without an editor.
  userTakesPhoto(picture("q.jpg", 40, 30));
  EXPECT_EQ(answerTo("after").rfind("ok _doc/photo_", 0), 0u);
}

TEST_F(ZPCameraCropTest, ACancelledCropOpensTheCameraAgainInTheSameHostForTheSameCall) {
  call("captureImage", json{"c1", kCrop});
  auto shown = host();
  userTakesPhoto(picture("p.jpg", 400, 300));
  // Kept because cropCancelled drops the plugin's pointer. It also keeps the old navigation stack
  // alive, which the delayed pop reaches through a weak pointer.
  auto firstPicker = plugin()->pickerController();
  editorCancels();
  // This flag makes presentInCropHost exchange the picker instead of presenting the host a second
  // time.
  EXPECT_TRUE(plugin()->editCanceled());
  EXPECT_EQ(host(), shown) << "the host stays up";
  auto secondPicker = std::dynamic_pointer_cast<ZPImagePickerController>(shown->imagePicker());
  ASSERT_TRUE(secondPicker);
  EXPECT_NE(secondPicker, firstPicker) << "a new camera inside it";
  EXPECT_EQ(plugin()->pickerController(), secondPicker);
  EXPECT_EQ(firstPicker->topViewController(), editors[0]);
  // The two steps add up to 1.01 seconds and so straddle the delay of 1.0 second.
  advance(0.99);
  EXPECT_EQ(firstPicker->topViewController(), editors[0]);
  advance(0.02);
  EXPECT_NE(firstPicker->topViewController(), editors[0]) << "the editor goes a second later";

  // A later photo crops again and answers the same call.
  userTakesPhoto(picture("q.jpg", 400, 300));
  ASSERT_EQ(editors.size(), 2u);
  editorSucceeds(pictureOf(300, 200));
  EXPECT_EQ(answerTo("c1").rfind("ok _doc/photo_", 0), 0u) << answerTo("c1");

  // Cancel after a cancelled crop: the camera's own cancel answers it.
  call("captureImage", json{"c2", kCrop});
  userTakesPhoto(picture("p.jpg", 400, 300));
  editorCancels();
  // Long enough for the delayed pop of the editor to run before the user cancels the new camera.
  advance(1.5);
  userCancels();
  ASSERT_EQ(answersTo("c2").size(), 1u);
  EXPECT_EQ(answersTo("c2")[0]["error"]["message"], "cancel");
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_FALSE(plugin()->emptyViewController());
  EXPECT_FALSE(plugin()->editCanceled());
}

TEST_F(ZPCameraCropTest, SaveToAlbumPutsTheFittedPictureInTheLibrary) {
  SimulatedPhotoLibrary::current().setPermission(PhotoLibraryPermission::Authorized);
  // The library is shared through current(), so the test compares counts instead of expecting an
  // empty library.
  const size_t before = SimulatedPhotoLibrary::current().records().size();
  call("captureImage", json{"c1", {{"crop", {{"width", 300}, {"height", 200}, {"saveToAlbum", true}}}}});
  userTakesPhoto(picture("p.jpg", 400, 300));
  editorSucceeds(pictureOf(360, 200));
  EXPECT_EQ(answerTo("c1").rfind("ok ", 0), 0u);
  EXPECT_EQ(SimulatedPhotoLibrary::current().records().size(), before + 1);
}
