/*
 * Runs pictures through a whole chain of camera, input, session, output and delegate, and checks
 * the configuration lock on the shared camera objects. Pictures are queued and stepped by hand, so
 * the tests decide when a frame arrives. The recorder receives frames on its own queue, and the
 * tests let the queues finish before they count.
 */
#include "platform/media/AVCaptureSession.h"

#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AVCaptureDeviceInput.h"
#include "platform/media/AVCaptureVideoDataOutput.h"
#include "platform/testing/MainQueueFixture.h"

namespace {
// Keeps the pixel buffers in order of arrival; the mutex is there because captureOutput runs on
// the output's queue, not on the test's thread.
class FrameRecorder : public AVCaptureVideoDataOutputSampleBufferDelegate {
 public:
  void captureOutput(AVCaptureVideoDataOutput&, const CMSampleBuffer& buffer, AVCaptureConnection&) override {
    std::lock_guard lock(mutex);
    frames.push_back(CMSampleBufferGetImageBuffer(buffer));
  }
  std::mutex mutex;
  std::vector<std::shared_ptr<const CVPixelBuffer>> frames;
};

class AVCaptureSessionTest : public MainQueueFixture {
 protected:
  void TearDown() override {
    SimulatedCameras::current().reset();
    MainQueueFixture::TearDown();
  }
};

// Two pixels side by side, red then blue, as the phone held upright sees them.
CameraPicture redThenBlue() { return CameraPicture{{}, 2, 1, 8, {0, 0, 255, 255, 255, 0, 0, 255}}; }
}  // namespace

TEST_F(AVCaptureSessionTest, ARunningSessionHandsSteppedPicturesToItsOutputsAsTheSensorSeesThem) {
  auto session = std::make_shared<AVCaptureSession>();
  auto device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->position(), AVCaptureDevicePosition::Back);
  session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(device, nullptr));
  auto output = std::make_shared<AVCaptureVideoDataOutput>();
  auto recorder = std::make_shared<FrameRecorder>();
  // The output holds its delegate weakly, so the local `recorder` is what keeps it alive through
  // the test.
  output->setSampleBufferDelegate(recorder, DispatchQueue::serial("frames"));
  session->addOutput(output);

  auto& cameras = SimulatedCameras::current();
  cameras.queue(CameraPosition::Back, redThenBlue());
  cameras.step(CameraPosition::Back);  // not running yet: the frame is gone
  session->startRunning();
  cameras.queue(CameraPosition::Back, redThenBlue());
  cameras.step(CameraPosition::Back);
  runUntilIdle();
  // One frame, not two: the picture stepped before startRunning was not kept for later. The
  // assertion also protects the index below.
  ASSERT_EQ(recorder->frames.size(), 1u);
  const auto& frame = *recorder->frames[0];
  // A quarter turn left: the right-hand blue pixel is on top.
  EXPECT_EQ(frame.width, 1);
  EXPECT_EQ(frame.height, 2);
  // Bytes are in BGRA order: 255, 0, 0, 255 is blue in the top row and 0, 0, 255, 255 is red below
  // it.
  EXPECT_EQ(std::vector<uint8_t>(frame.data.begin(), frame.data.end()),
            (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));

  session->stopRunning();
  cameras.queue(CameraPosition::Back, redThenBlue());
  cameras.step(CameraPosition::Back);
  runUntilIdle();
  // Still the one frame from before, as stopRunning ended the watch.
  EXPECT_EQ(recorder->frames.size(), 1u);
}

TEST_F(AVCaptureSessionTest, TorchAndFocusChangeOnlyUnderTheLockAndWhereSupported) {
  auto devices = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
  ASSERT_EQ(devices.size(), 2u);
  auto back = devices[0], front = devices[1];
  EXPECT_EQ(front->position(), AVCaptureDevicePosition::Front);
  back->setTorchMode(AVCaptureTorchMode::On);
  EXPECT_EQ(back->torchMode(), AVCaptureTorchMode::Off);  // not locked
  ASSERT_TRUE(back->lockForConfiguration(nullptr));
  NSError error;
  // The lock doesn't nest: a second request fails although the same test holds it.
  EXPECT_FALSE(back->lockForConfiguration(&error));
  back->setTorchMode(AVCaptureTorchMode::On);
  back->setFocusMode(AVCaptureFocusMode::AutoFocus);
  back->unlockForConfiguration();
  // The modes outlast the unlock, which only prevents further changes.
  EXPECT_EQ(back->torchMode(), AVCaptureTorchMode::On);
  EXPECT_EQ(back->focusMode(), AVCaptureFocusMode::AutoFocus);
  EXPECT_FALSE(front->hasTorch());
  EXPECT_FALSE(front->isTorchModeSupported(AVCaptureTorchMode::On));
  EXPECT_FALSE(front->isFocusModeSupported(AVCaptureFocusMode::ContinuousAutoFocus));
  // Leave the shared back camera as it was.
  back->lockForConfiguration(nullptr);
  // Modes live in the process-wide device object, which the camera reset in TearDown does not
  // restore, so later tests would see them.
  back->setTorchMode(AVCaptureTorchMode::Off);
  back->setFocusMode(AVCaptureFocusMode::ContinuousAutoFocus);
  back->unlockForConfiguration();

  SimulatedCameras::current().setPresent(CameraPosition::Front, false);
  EXPECT_EQ(AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo).size(), 1u);
  EXPECT_TRUE(AVCaptureDevice::devicesWithMediaType("soun").empty());
  // `front` is still a valid object, but its camera is now absent, so no input is made from it.
  EXPECT_FALSE(AVCaptureDeviceInput::deviceInputWithDevice(front, &error));
}
