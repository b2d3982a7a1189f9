/*
 * Sets up a simulated device with a system version and a tracking status, asks for the advertising
 * identifier, and checks the answer and the number of prompts. The answer to a prompt takes effect
 * only when the main queue runs, so tests call runUntilIdle before they look at the new status.
 * The device is shared by the whole process and is therefore reset around each test.
 */
#include "app/VNAdSupport.h"

#include <gtest/gtest.h>

#include "app/AppRegistration.h"
#include "platform/device/Device.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/MainQueueFixture.h"

namespace {
constexpr const char* kIdentifier = "6D92078A-8246-4BA4-AE5B-76104861E7DC";

class VNAdSupportTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    Device::current().reset();
  }
  void TearDown() override {
    MainQueueFixture::TearDown();
    // Comes after the base class has finished, so that work it may still run cannot change the
    // reset device.
    Device::current().reset();
  }
};

TEST_F(VNAdSupportTest, AnswersTheIdentifierOnlyWhenTrackingIsAllowed) {
  // The answer and prompts are checked right after the call, statusAfter once the queue is idle.
  // An undetermined status ends as denied, since that is what the device answers to a prompt by
  // default.
  struct Case {
    const char* name;
    std::string version;
    TrackingStatus status;
    std::string answer;
    int prompts;
    TrackingStatus statusAfter;
  };
  const std::vector<Case> cases = {
      {"undetermined: prompt, answer at once", "14.0", TrackingStatus::NotDetermined, "", 1, TrackingStatus::Denied},
      {"denied", "14.5", TrackingStatus::Denied, "", 0, TrackingStatus::Denied},
      {"restricted", "17.0", TrackingStatus::Restricted, "", 0, TrackingStatus::Restricted},
      {"authorised", "17.0", TrackingStatus::Authorized, kIdentifier, 0, TrackingStatus::Authorized},
      {"older system, undetermined", "13.7", TrackingStatus::NotDetermined, kIdentifier, 0,
       TrackingStatus::NotDetermined},
      {"older system, denied", "12.0", TrackingStatus::Denied, kIdentifier, 0, TrackingStatus::Denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the prompt count and status of the previous case; the version is then changed on a
    // copy of the profile and set back.
    Device::current().reset();
    auto profile = Device::current().profile();
    profile.systemVersion = c.version;
    Device::current().setProfile(profile);
    Device::current().setTrackingStatus(c.status);

    EXPECT_EQ(VNAdSupport::getIdfaIndentify(), c.answer);
    EXPECT_EQ(Device::current().trackingPromptsShown(), c.prompts);
    runUntilIdle();
    EXPECT_EQ(Device::current().trackingStatus(), c.statusAfter);
  }
}

TEST_F(VNAdSupportTest, AUserWhoAllowsAtThePromptGetsTheIdentifierNextTime) {
  Device::current().setTrackingPromptAnswer(TrackingStatus::Authorized);
  Device::current().setAdvertisingIdentifier("11111111-2222-3333-4444-555555555555");
  // The first call only prompts. The second finds the permission given and does not prompt again,
  // so the count stays 1.
  EXPECT_EQ(VNAdSupport::getIdfaIndentify(), "");
  runUntilIdle();
  EXPECT_EQ(VNAdSupport::getIdfaIndentify(), "11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(Device::current().trackingPromptsShown(), 1);
}

TEST_F(VNAdSupportTest, TheCoreFindsItByClassAndSelectorName) {
  // The static makes registration happen once per process, even when the test is repeated.
  static const bool registered = (registerAppClasses(ClassTable::shared()), true);
  (void)registered;
  Device::current().setTrackingStatus(TrackingStatus::Authorized);
  auto answer = sendClassMessage<std::string>("VNAdSupport", "getIdfaIndentify");
  // The message gives an empty result if class or selector is not found, so this must hold before
  // the answer is read.
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, kIdentifier);
}

TEST_F(VNAdSupportTest, ANewPhoneHasTheDefaultIdentifierAgain) {
  Device::current().setAdvertisingIdentifier("11111111-2222-3333-4444-555555555555");
  Device::current().reset();
  Device::current().setTrackingStatus(TrackingStatus::Authorized);
  EXPECT_EQ(VNAdSupport::getIdfaIndentify(), kIdentifier);
}
}  // namespace
