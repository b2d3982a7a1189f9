/*
 * Drives a presented picker through simulated camera actions and a hand-driven clock, then checks
 * what its delegate received. The fixture gives each test reset cameras, a sandbox in a temporary
 * folder and a root controller to present from. Most of the flow depends on time: open() presents
 * with animation, so a test advances 0.35 seconds before the picker has appeared and listens.
 */
#include "platform/ui/UIImagePickerController.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/device/SimulatedCameras.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImagePickerControllerDelegate.h"
#include "platform/ui/UIKitFixture.h"

namespace {
// Keeps what the picker tells it. Returning a value rather than std::nullopt claims the answer as
// handled, so the picker does not dismiss itself in tests that use this delegate.
class Recorder : public UIImagePickerControllerDelegate {
 public:
  std::optional<Done> imagePickerController(UIImagePickerController&, const UIImagePickerMediaInfo& info) override {
    picks.push_back(info);
    return done;
  }
  std::optional<Done> imagePickerControllerDidCancel(UIImagePickerController&) override {
    ++cancels;
    return done;
  }
  std::vector<UIImagePickerMediaInfo> picks;
  int cancels = 0;
};

class UIImagePickerControllerTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    // The simulated cameras are shared state, so they are reset on both sides of a test; a removed
    // lens or a waiting action would otherwise reach the next one.
    SimulatedCameras::current().reset();
    NSSandbox::setHome(dir.file("sandbox"));
    root = std::make_shared<UIViewController>();
    window()->setRootViewController(root);
    delegate = std::make_shared<Recorder>();
  }
  void TearDown() override {
    // Let go of first, since the root holds the picker it presents, and that picker may still be
    // listening to the cameras.
    root.reset();
    SimulatedCameras::current().reset();
    UIKitFixture::TearDown();
  }
  // Source and media types are set before presenting because the picker chooses its root screen
  // when its view loads. The picker holds the delegate weakly; the fixture's member keeps it
  // alive.
  std::shared_ptr<UIImagePickerController> open(const char* mediaType) {
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setSourceType(UIImagePickerControllerSourceType::Camera);
    picker->setMediaTypes({mediaType});
    picker->setDelegate(delegate);
    root->presentViewController(picker, true);
    return picker;
  }
  std::string writePicture(int width, int height) {
    // Four bytes a pixel, so 40 by 30 takes 4800 bytes; the cast makes the product a size_t
    // instead of an int.
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 200);
    auto jpeg = CGImage::withPixels(width, height, pixels)->jpegData(0.9);
    const std::string path = dir.file("photo.jpg");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    return path;
  }
  TempDir dir;
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<Recorder> delegate;
};
}  // namespace

TEST_F(UIImagePickerControllerTest, TheDeviceSaysWhatEachCameraTakes) {
  SimulatedCameras::current().setPresent(CameraPosition::Front, false);
  // This back lens takes photos but no video, which is why only the photo mode and the image type
  // are expected below.
  SimulatedCameras::current().setLens(CameraPosition::Back, {true, false});
  using Device = UIImagePickerControllerCameraDevice;
  EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera));
  EXPECT_TRUE(UIImagePickerController::isCameraDeviceAvailable(Device::Rear));
  EXPECT_FALSE(UIImagePickerController::isCameraDeviceAvailable(Device::Front));
  EXPECT_EQ(UIImagePickerController::availableCaptureModesForCameraDevice(Device::Rear),
            std::vector<UIImagePickerControllerCameraCaptureMode>{UIImagePickerControllerCameraCaptureMode::Photo});
  EXPECT_TRUE(UIImagePickerController::availableCaptureModesForCameraDevice(Device::Front).empty());
  EXPECT_EQ(UIImagePickerController::availableMediaTypesForSourceType(UIImagePickerControllerSourceType::Camera),
            std::vector<std::string>{kUTTypeImage});
  SimulatedCameras::current().setPresent(CameraPosition::Back, false);
  EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera));
}

TEST_F(UIImagePickerControllerTest, APhotoTakenBeforeTheScreenShowsWaitsForIt) {
  const std::string photo = writePicture(40, 30);
  auto picker = open(kUTTypeImage);
  SimulatedCameras::current().act({CameraAction::Kind::Photo, photo});
  // The picker starts listening in viewDidAppear, so the action is still waiting at this point.
  EXPECT_TRUE(delegate->picks.empty());
  advance(0.35);  // the presentation
  ASSERT_EQ(delegate->picks.size(), 1u);
  EXPECT_EQ(delegate->picks[0].mediaType, kUTTypeImage);
  ASSERT_TRUE(delegate->picks[0].originalImage);
  // The name "photo.jpg" has no scale suffix, so the scale is 1 and 40 pixels are 40 points.
  EXPECT_EQ(delegate->picks[0].originalImage->size().width, 40);
  EXPECT_FALSE(SimulatedCameras::current().act({CameraAction::Kind::Photo, photo}));  // it has answered
}

TEST_F(UIImagePickerControllerTest, ARecordingIsAMovieOfItsOwnInTheTemporaryFolder) {
  const std::string movie = dir.file("m.mp4");
  std::ofstream(movie) << "movie bytes";
  auto picker = open(kUTTypeMovie);
  advance(0.35);
  // Nobody set this mode directly: a media type list with only movies switched it.
  EXPECT_EQ(picker->cameraCaptureMode(), UIImagePickerControllerCameraCaptureMode::Video);
  EXPECT_FALSE(SimulatedCameras::current().act({CameraAction::Kind::Photo, movie}));  // a video screen takes no photo
  EXPECT_TRUE(SimulatedCameras::current().act({CameraAction::Kind::Record, movie}));
  EXPECT_TRUE(picker->isRecording());
  // Ends the recording through the app's own call rather than a Stop action; the delegate is told
  // before it returns.
  picker->stopVideoCapture();
  ASSERT_EQ(delegate->picks.size(), 1u);
  const auto& url = delegate->picks[0].mediaURL;
  ASSERT_TRUE(url);
  ASSERT_EQ(url->rfind("file://", 0), 0u);
  const std::string copy = url->substr(7);
  EXPECT_EQ(std::filesystem::path(copy).parent_path(), std::filesystem::path(NSSandbox::tmp()));
  EXPECT_EQ(std::filesystem::path(copy).extension(), ".mp4");
  std::ifstream in(copy);
  // The extra parentheses keep this from being read as a function declaration.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "movie bytes");
}

TEST_F(UIImagePickerControllerTest, ARecordingStopsAtTheMaximumDuration) {
  const std::string movie = dir.file("m.mov");
  std::ofstream(movie) << "x";
  auto picker = open(kUTTypeMovie);
  // Setting it after presenting is early enough, because the limit is read when a recording
  // begins.
  picker->setVideoMaximumDuration(5);
  advance(0.35);
  SimulatedCameras::current().act({CameraAction::Kind::Record, movie});
  // The recording started at the current time, so this stands at 4.9 of 5 seconds; the next step
  // reaches 5.1 and passes the limit.
  advance(4.9);
  EXPECT_TRUE(delegate->picks.empty());
  advance(0.2);
  EXPECT_EQ(delegate->picks.size(), 1u);
}

TEST_F(UIImagePickerControllerTest, CancelComesFromTheUserOrTheCancelButton) {
  auto picker = open(kUTTypeImage);
  advance(0.35);
  ASSERT_TRUE(Device::current().touchscreen().tapTitle("Cancel"));
  runUntilIdle();
  EXPECT_EQ(delegate->cancels, 1);
  // The tap has already been answered, so a second cancel is refused and the count stays at 1.
  EXPECT_FALSE(SimulatedCameras::current().act({CameraAction::Kind::Cancel, {}}));
  // Without a delegate that answers, the picker dismisses itself.
  root->dismissViewControllerAnimated(false);
  // The delegate had claimed the cancel, which left the picker on screen; it has to go before the
  // root can present another.
  runUntilIdle();
  auto lone = std::make_shared<UIImagePickerController>();
  lone->setSourceType(UIImagePickerControllerSourceType::Camera);
  root->presentViewController(lone, false);
  runUntilIdle();
  SimulatedCameras::current().act({CameraAction::Kind::Cancel, {}});
  // The picker's own dismissal is animated, so the clock must move before the root has nothing
  // presented.
  advance(0.35);
  EXPECT_FALSE(root->presentedViewController());
}
