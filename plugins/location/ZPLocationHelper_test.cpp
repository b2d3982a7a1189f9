/*
 * Drives the one-shot position request through the runtime's class message and records each answer
 * as text. Simulated permission, positions, failures and time lead it to each outcome, and most
 * cases go on afterwards to show that no second answer follows.
 */
#include "plugins/location/ZPLocationHelper.h"

#include <gtest/gtest.h>

#include "platform/location/CLLocationManager.h"
#include "plugins/location/LocationTestFixture.h"

using nlohmann::json;

namespace {
class ZPLocationHelperTest : public LocationTestFixture {
 protected:
  // As the core calls it, by class name; each answer is written down as text.
  void ask(bool flag) {
    ZPLocationHelperResultBlock block = [this](const json& result, const std::optional<NSError>& error) {
      std::string line = result.is_null() ? "nothing" : result.dump();
      if (error) line += " / " + error->domain + " " + std::to_string(error->code);
      heard.push_back(line);
    };
    ASSERT_TRUE((sendClassMessage<void, bool, ZPLocationHelperResultBlock>(
        "ZPLocationHelper", "getLocationTestAuthentication:withReslutBlock:", flag, block)));
  }
  std::vector<std::string> heard;
};
}  // namespace

TEST_F(ZPLocationHelperTest, WithTheFlagAndNoPermissionItAnswersNothingAtOnce) {
  ask(true);
  // Checked before the run loop turns, so the answer has to come inside the call itself.
  EXPECT_EQ(heard, std::vector<std::string>{"nothing"});
  runUntilIdle();
  EXPECT_EQ(device.promptsShown(), 0);
}

TEST_F(ZPLocationHelperTest, WithoutTheFlagTheDeviceProviderAsksThenAnswersTheFirstPosition) {
  device.feed({fix(39.9, 116.4)});
  ask(false);
  runUntilIdle();  // the provider's manager hears "not determined" and asks; the user allows
  EXPECT_EQ(device.promptsShown(), 1);
  ASSERT_EQ(heard.size(), 1u);
  auto answer = json::parse(heard[0]);
  EXPECT_EQ(answer["lat"], 39.9);
  EXPECT_EQ(answer["lon"], 116.4);
  EXPECT_EQ(answer["accuracy"], 15);
  EXPECT_EQ(answer["type"], "wgs84");
  EXPECT_TRUE(answer["ts"].is_number());
  // A further position and ten seconds, well past the timeout, must both leave the count at one.
  device.feed({fix(40, 116.4)});
  advance(10);
  EXPECT_EQ(heard.size(), 1u) << "answered once";
}

TEST_F(ZPLocationHelperTest, FiveSecondsWithoutAPositionAnswerNothingAndLaterPositionsAreIgnored) {
  allow();
  ask(true);
  // 4.9 and then 0.2 seconds put the two checks on either side of the five-second limit, at 4.9
  // and 5.1.
  advance(4.9);
  EXPECT_TRUE(heard.empty());
  advance(0.2);
  EXPECT_EQ(heard, std::vector<std::string>{"nothing"});
  device.feed({fix(39.9, 116.4)});
  runUntilIdle();
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ZPLocationHelperTest, AProviderFailureAnswersItsError) {
  allow();
  ask(true);
  device.fail(kCLErrorLocationUnknown);
  runUntilIdle();
  // A failure has a null result together with an error, unlike the timeout, which has neither. The
  // 2 is the provider's own code in its own domain, not the platform's.
  EXPECT_EQ(heard, std::vector<std::string>{"nothing / ZPLocation 2"});
  advance(6);
  EXPECT_EQ(heard.size(), 1u);

  device.setPermission(LocationPermission::Restricted);
  // The flag is off because with it on the permission check would answer first, without an error.
  // No run loop turn follows, so the refusal arrives during startLocation.
  ask(false);  // the provider refuses to start
  EXPECT_EQ(heard.back(), "nothing / ZPLocation 1");
}
