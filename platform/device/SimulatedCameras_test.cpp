#include "platform/device/SimulatedCameras.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/device/CameraHostControl.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"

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

namespace {
// The user on the camera screen, which takes what it gets on main-queue turns.
class CameraUserTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    SimulatedCameras::current().reset();
  }
  void TearDown() override {
    SimulatedCameras::current().reset();
    MainQueueFixture::TearDown();
  }
  std::string file(const std::string& name) {
    const std::string path = dir.file(name);
    std::ofstream(path) << "x";
    return path;
  }
  static std::string kinds(const std::vector<CameraAction>& actions) {
    std::string out;
    for (const auto& a : actions) out += "PRSC"[int(a.kind)];
    return out;
  }
  SimulatedCameras& cameras = SimulatedCameras::current();
  TempDir dir;
};
}  // namespace

TEST_F(CameraUserTest, WhatTheUserDoesWaitsForTheNextScreenInOrder) {
  EXPECT_TRUE(cameras.act({CameraAction::Kind::Photo, "/a.jpg"}));
  EXPECT_TRUE(cameras.act({CameraAction::Kind::Cancel, {}}));
  std::vector<CameraAction> seen;
  const int token = cameras.listen([&](const CameraAction& a) {
    seen.push_back(a);
    return a.kind != CameraAction::Kind::Stop;
  });
  EXPECT_TRUE(seen.empty());  // on the next turn
  runUntilIdle();
  EXPECT_EQ(kinds(seen), "PC");
  EXPECT_EQ(seen[0].path, "/a.jpg");
  EXPECT_FALSE(cameras.act({CameraAction::Kind::Stop, {}}));  // the screen refuses
  cameras.stopListening(token);
  EXPECT_TRUE(cameras.act({CameraAction::Kind::Record, "/m.mp4"}));
  EXPECT_EQ(kinds(seen), "PCS");
  EXPECT_EQ(cameras.waitingActions(), 1u);
}

TEST_F(CameraUserTest, AScreenThatGoesWhileTakingWhatWaitedLeavesTheRest) {
  cameras.act({CameraAction::Kind::Cancel, {}});
  cameras.act({CameraAction::Kind::Photo, "/a.jpg"});
  int token = 0, seen = 0;
  token = cameras.listen([&](const CameraAction&) {
    ++seen;
    cameras.stopListening(token);  // a cancel closes the screen
    return true;
  });
  runUntilIdle();
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(cameras.waitingActions(), 1u);
}

TEST_F(CameraUserTest, HostLineSetsTheWorldAndActsInOrder) {
  const std::string photo = file("p.jpg"), movie = file("m.mp4");
  std::vector<CameraAction> seen;
  cameras.listen([&](const CameraAction& a) {
    seen.push_back(a);
    return true;
  });
  runUntilIdle();
  auto answer = CameraHostControl::serve(nlohmann::json{
      {"camera", {{"permission", "restricted"}, {"answer", false}, {"takes", {{"back", {"photo"}}}},
                  {"present", {{"front", false}}}, {"photo", photo}, {"movie", movie}, {"cancel", true}}}});
  EXPECT_FALSE(answer.error);
  EXPECT_EQ(cameras.permission(), CameraPermission::Restricted);
  EXPECT_FALSE(cameras.askUser());
  EXPECT_EQ(cameras.permission(), CameraPermission::Denied);
  EXPECT_FALSE(cameras.lens(CameraPosition::Front));
  ASSERT_TRUE(cameras.lens(CameraPosition::Back));
  EXPECT_FALSE(cameras.lens(CameraPosition::Back)->video);
  EXPECT_EQ(kinds(seen), "PRSC");
  EXPECT_EQ(seen[1].path, movie);
}

TEST_F(CameraUserTest, BadUserLinesChangeNothing) {
  const nlohmann::json bad[] = {
      {{"camera", {{"permission", "maybe"}}}},
      {{"camera", {{"answer", 1}, {"permission", "denied"}}}},
      {{"camera", {{"takes", {{"side", {"photo"}}}}}}},
      {{"camera", {{"takes", {{"back", {"x-ray"}}}}}}},
      {{"camera", {{"photo", dir.file("missing.jpg")}, {"permission", "denied"}}}},
      {{"camera", {{"stop", false}}}},
      {{"camera", {{"shutter", true}}}},
  };
  for (const auto& line : bad) EXPECT_TRUE(CameraHostControl::serve(line).error) << line;
  EXPECT_EQ(cameras.permission(), CameraPermission::NotDetermined);
  EXPECT_EQ(cameras.waitingActions(), 0u);
}
