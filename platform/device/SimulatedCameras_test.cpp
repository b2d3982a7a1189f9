#include "platform/device/SimulatedCameras.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/device/CameraHostControl.h"

namespace {
class SimulatedCamerasTest : public ::testing::Test {
 protected:
  void TearDown() override { SimulatedCameras::current().reset(); }
  SimulatedCameras& cameras = SimulatedCameras::current();
};

CameraPicture pixels(uint8_t level) { return CameraPicture{{}, 1, 1, 4, {level, level, level, 255}}; }
}  // namespace

TEST_F(SimulatedCamerasTest, StepsHandPicturesInOrderToThatCamerasWatchers) {
  std::vector<std::string> seen;
  int back = cameras.watch(CameraPosition::Back, [&](const CameraPicture& p) { seen.push_back("back " + std::to_string(p.bgra[0])); });
  cameras.watch(CameraPosition::Front, [&](const CameraPicture& p) { seen.push_back("front " + std::to_string(p.bgra[0])); });
  cameras.queue(CameraPosition::Back, pixels(1));
  cameras.queue(CameraPosition::Back, pixels(2));
  cameras.queue(CameraPosition::Front, pixels(3));
  EXPECT_EQ(cameras.queued(CameraPosition::Back), 2u);
  EXPECT_TRUE(cameras.step(CameraPosition::Back));
  EXPECT_TRUE(cameras.step(CameraPosition::Front));
  cameras.unwatch(back);
  EXPECT_TRUE(cameras.step(CameraPosition::Back));  // no one watches: the picture is gone all the same
  EXPECT_FALSE(cameras.step(CameraPosition::Back));
  EXPECT_EQ(seen, (std::vector<std::string>{"back 1", "front 3"}));
}

TEST_F(SimulatedCamerasTest, AMissingCameraSeesNothing) {
  int calls = 0;
  cameras.watch(CameraPosition::Front, [&](const CameraPicture&) { ++calls; });
  cameras.setPresent(CameraPosition::Front, false);
  EXPECT_FALSE(cameras.present(CameraPosition::Front));
  cameras.queue(CameraPosition::Front, pixels(1));
  EXPECT_TRUE(cameras.step(CameraPosition::Front));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(cameras.hasTorch(CameraPosition::Back));
  EXPECT_FALSE(cameras.hasTorch(CameraPosition::Front));
}

TEST_F(SimulatedCamerasTest, HostLinesQueueStepAndRefuseBadLinesWhole) {
  auto serve = [](const char* text) { return CameraHostControl::serve(nlohmann::json::parse(text)).error; };
  EXPECT_TRUE(CameraHostControl::handles(nlohmann::json::parse(R"({"camera": {}})")));
  EXPECT_FALSE(CameraHostControl::handles(nlohmann::json::parse(R"({"proximity": {}})")));
  const std::string file = testing::TempDir() + "/picture.png";
  { std::ofstream(file) << "PNG bytes"; }
  int seen = 0;
  cameras.watch(CameraPosition::Back, [&](const CameraPicture& p) { seen += p.encoded.size() == 9; });
  EXPECT_EQ(serve(("{\"camera\": {\"back\": [\"" + file + "\"], \"step\": \"back\"}}").c_str()), std::nullopt);
  EXPECT_EQ(seen, 1);
  for (const char* bad : {R"({"camera": {"back": "x.png"}})", R"({"camera": {"back": ["/no/such.png"]}})",
                          R"({"camera": {"step": "side"}})", R"({"camera": {"present": {"front": 1}}})",
                          R"({"camera": {"zoom": 2}})", R"({"camera": []})", R"({"camera": {"step": "back"}})"})
    EXPECT_TRUE(serve(bad)) << bad;
  // A bad part leaves the good part undone.
  EXPECT_TRUE(serve(("{\"camera\": {\"back\": [\"" + file + "\"], \"step\": 3}}").c_str()));
  EXPECT_EQ(cameras.queued(CameraPosition::Back), 0u);
  EXPECT_EQ(serve(R"({"camera": {"present": {"front": false}}})"), std::nullopt);
  EXPECT_FALSE(cameras.present(CameraPosition::Front));
}
