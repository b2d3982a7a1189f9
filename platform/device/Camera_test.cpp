/*
 * Checks how user actions reach a camera screen and how host lines drive the camera. A listener
 * plays the screen: it records the actions it gets, and its return value says whether it takes
 * them. Actions sent while nobody listens are expected to wait, and to be delivered on a
 * main-queue turn after a listener arrives, which is why the tests call runUntilIdle.
 */
#include "platform/device/Camera.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/device/CameraHostControl.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"

namespace {
class CameraTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    // The camera is one object shared by the whole process, so it is reset on both sides of each
    // test to keep state from leaking.
    Camera::current().reset();
  }
  void TearDown() override {
    Camera::current().reset();
    MainQueueFixture::TearDown();
  }
  // Creates a real file, since host lines refuse paths that do not exist; its content is a single
  // placeholder byte.
  std::string file(const std::string& name) {
    const std::string path = dir.file(name);
    std::ofstream(path) << "x";
    return path;
  }
  // Spells actions as letters by using the enum value as an index, so "PRSC" must follow the
  // enum's order: Photo 0, Record 1, Stop 2, Cancel 3.
  static std::string kinds(const std::vector<CameraAction>& actions) {
    std::string out;
    for (const auto& a : actions) out += "PRSC"[int(a.kind)];
    return out;
  }
  TempDir dir;
};
}  // namespace

TEST_F(CameraTest, WhatTheUserDoesWaitsForTheNextScreenInOrder) {
  auto& camera = Camera::current();
  EXPECT_TRUE(camera.act({CameraAction::Kind::Photo, "/a.jpg"}));
  EXPECT_TRUE(camera.act({CameraAction::Kind::Cancel, {}}));
  std::vector<CameraAction> seen;
  const int token = camera.listen([&](const CameraAction& a) {
    seen.push_back(a);
    // Refuses only Stop, but records it first, which is why the S still shows up in "PCS" below.
    return a.kind != CameraAction::Kind::Stop;
  });
  EXPECT_TRUE(seen.empty());  // on the next turn
  runUntilIdle();
  EXPECT_EQ(kinds(seen), "PC");
  EXPECT_EQ(seen[0].path, "/a.jpg");
  EXPECT_FALSE(camera.act({CameraAction::Kind::Stop, {}}));  // the screen refuses
  camera.stopListening(token);
  EXPECT_TRUE(camera.act({CameraAction::Kind::Record, "/m.mp4"}));
  EXPECT_EQ(kinds(seen), "PCS");
  // With no listener left, the Record waits instead of reaching seen.
  EXPECT_EQ(camera.waitingActions(), 1u);
}

TEST_F(CameraTest, AScreenThatGoesWhileTakingWhatWaitedLeavesTheRest) {
  auto& camera = Camera::current();
  camera.act({CameraAction::Kind::Cancel, {}});
  camera.act({CameraAction::Kind::Photo, "/a.jpg"});
  int token = 0, seen = 0;
  // The callback captures token by reference and runs on a later turn, when listen has already
  // returned and token holds its value.
  token = camera.listen([&](const CameraAction&) {
    ++seen;
    camera.stopListening(token);  // a cancel closes the screen
    return true;
  });
  runUntilIdle();
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(camera.waitingActions(), 1u);
}

TEST_F(CameraTest, HostLineSetsTheWorldAndActsInOrder) {
  const std::string photo = file("p.jpg"), movie = file("m.mp4");
  std::vector<CameraAction> seen;
  Camera::current().listen([&](const CameraAction& a) {
    seen.push_back(a);
    return true;
  });
  // Lets the listener settle in first, because the checks after serve do not run the queue again.
  runUntilIdle();
  auto answer = CameraHostControl::serve(nlohmann::json{
      {"camera", {{"permission", "restricted"}, {"answer", false}, {"cameras", {{"rear", {"photo"}}}},
                  {"photo", photo}, {"movie", movie}, {"cancel", true}}}});
  EXPECT_FALSE(answer.error);
  EXPECT_EQ(Camera::current().permission(), Camera::Permission::Restricted);
  EXPECT_FALSE(Camera::current().askUser());
  EXPECT_FALSE(Camera::current().lens(Camera::kFront));
  ASSERT_TRUE(Camera::current().lens(Camera::kRear));
  EXPECT_FALSE(Camera::current().lens(Camera::kRear)->video);
  // P comes from "photo", R and S both from "movie", and C from "cancel".
  EXPECT_EQ(kinds(seen), "PRSC");
  EXPECT_EQ(seen[1].path, movie);
}

TEST_F(CameraTest, BadHostLinesChangeNothing) {
  const nlohmann::json bad[] = {
      {{"camera", "photo"}},
      {{"camera", nlohmann::json::object()}},
      {{"camera", {{"permission", "maybe"}}}},
      {{"camera", {{"answer", 1}, {"permission", "denied"}}}},
      {{"camera", {{"cameras", {{"side", {"photo"}}}}}}},
      {{"camera", {{"cameras", {{"rear", {"x-ray"}}}}}}},
      {{"camera", {{"photo", dir.file("missing.jpg")}, {"permission", "denied"}}}},
      {{"camera", {{"stop", false}}}},
      {{"camera", {{"shutter", true}}}},
  };
  for (const auto& line : bad) {
    EXPECT_TRUE(CameraHostControl::handles(line));
    EXPECT_TRUE(CameraHostControl::serve(line).error) << line;
  }
  // Two of the bad lines carry a valid "permission": "denied" beside the bad value, so
  // NotDetermined here shows that their good half was not applied either.
  EXPECT_EQ(Camera::current().permission(), Camera::Permission::NotDetermined);
  EXPECT_EQ(Camera::current().waitingActions(), 0u);
  EXPECT_FALSE(CameraHostControl::handles(nlohmann::json{{"microphone", {}}}));
}
