/*
 * Checks the permission queries and prompts against the simulated phone. Each test sets the state
 * of the process-wide camera, microphone or device objects, then reads it back through the capture
 * device or audio session. Answers to requests need the main queue to run, which the fixture's
 * runUntilIdle does.
 */
#include "platform/media/AVCaptureDevice.h"

#include <gtest/gtest.h>

#include "platform/device/SimulatedCameras.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/media/AVAudioSession.h"
#include "platform/testing/MainQueueFixture.h"

namespace {
class AVCaptureDeviceTest : public MainQueueFixture {
 protected:
  // The simulated objects are shared by the whole process, so they are reset both before and after
  // a test; otherwise a permission set in one could decide the next.
  void SetUp() override {
    MainQueueFixture::SetUp();
    SimulatedCameras::current().reset();
    Microphone::current().reset();
    Device::current().reset();
  }
  void TearDown() override {
    SimulatedCameras::current().reset();
    Microphone::current().reset();
    Device::current().reset();
    MainQueueFixture::TearDown();
  }
};
}  // namespace

TEST_F(AVCaptureDeviceTest, CameraStatusFollowsThePhone) {
  const std::pair<CameraPermission, AVAuthorizationStatus> cases[] = {
      {CameraPermission::NotDetermined, AVAuthorizationStatus::NotDetermined},
      {CameraPermission::Restricted, AVAuthorizationStatus::Restricted},
      {CameraPermission::Denied, AVAuthorizationStatus::Denied},
      {CameraPermission::Authorized, AVAuthorizationStatus::Authorized},
  };
  for (auto [state, status] : cases) {
    SimulatedCameras::current().setPermission(state);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), status);
  }
}

TEST_F(AVCaptureDeviceTest, TheUsersAnswerComesOnALaterTurnAndIsKept) {
  SimulatedCameras::current().setPromptAnswer(false);
  std::optional<bool> answer;
  AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [&](bool granted) { answer = granted; });
  // This tests that the optional is still empty, so the handler has not run inside the call.
  EXPECT_FALSE(answer);
  runUntilIdle();
  // Holds only if the handler ran and passed false; an empty optional would not equal false.
  EXPECT_EQ(answer, false);
  EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatus::Denied);
  // Decided: no second prompt.
  AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [&](bool granted) { answer = granted; });
  runUntilIdle();
  // The count covers both requests, so the second was answered from the stored denial.
  EXPECT_EQ(SimulatedCameras::current().promptsShown(), 1);
}

TEST_F(AVCaptureDeviceTest, RecordPermissionIsTheMicrophones) {
  auto& session = AVAudioSession::sharedInstance();
  EXPECT_EQ(session.recordPermission(), AVAudioSessionRecordPermission::Undetermined);
  std::optional<bool> answer;
  session.requestRecordPermission([&](bool granted) { answer = granted; });
  runUntilIdle();
  EXPECT_EQ(answer, true);
  EXPECT_EQ(session.recordPermission(), AVAudioSessionRecordPermission::Granted);
  // Changing the microphone directly shows that the session reads its state and keeps no copy of
  // its own.
  Microphone::current().setPermission(Microphone::Permission::Denied);
  EXPECT_EQ(session.recordPermission(), AVAudioSessionRecordPermission::Denied);
}

TEST_F(AVCaptureDeviceTest, OldSystemsHaveNoAuthorisationQuery) {
  EXPECT_TRUE(AVCaptureDevice::respondsToAuthorizationStatusForMediaType());
  auto profile = Device::current().profile();
  // Major version 6 is below the limit of 7.
  profile.systemVersion = "6.1";
  Device::current().setProfile(profile);
  EXPECT_FALSE(AVCaptureDevice::respondsToAuthorizationStatusForMediaType());
}
