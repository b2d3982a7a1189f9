/*
 * Sets up a one-page app with the camera feature inside a real window and plays the user's part
 * against simulated cameras. SetUp prepares the devices, window and bundle before it starts the
 * engine and attaches the page. Tests then issue page calls, act as the user and read the
 * collected answers by callback id. Calls and user actions end by draining the queues and moving
 * time forward, so that a test sees the settled state.
 */
#include "plugins/media/camera/CameraFixture.h"

#include <filesystem>
#include <fstream>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/device/SimulatedCameras.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGestureEnvironment.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewAnimation.h"
#include "platform/ui/UIWindow.h"
#include "plugins/media/camera/ZPCamera.h"

namespace {
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
// The time each step moves forward so that view transitions have ended before the test goes on.
constexpr double kPastTransitions = 0.5;
}  // namespace

void CameraFixture::SetUp() {
  PluginEngineFixture::SetUp();
  // These objects are shared by the whole process, so state from an earlier test is cleared first.
  // Permissions are granted after the resets, which could otherwise undo them.
  Device::current().reset();
  SimulatedCameras::current().reset();
  SimulatedCameras::current().setPermission(CameraPermission::Authorized);
  Microphone::current().reset();
  Microphone::current().setPermission(Microphone::Permission::Authorized);
  UIApplication::sharedApplication()->TEST_reset();
  UIGestureEnvironment::shared().TEST_reset();
  UIViewAnimation::TEST_reset();
  window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
  root = std::make_shared<UIViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  // The class is registered and the bundle files are written before the engine starts, since
  // features.json names the class that serves "Camera".
  registerZPCamera(ClassTable::shared());
  writeFile(bundle.file("app.json"), R"({"id": "vx.camera", "name": "Camera"})");
  writeFile(bundle.file("features.json"), R"({"Camera": "ZPCamera"})");
  std::filesystem::create_directories(bundle.file("www"));
  startEngine(bundle.path());
  // The page's view is put into the window's hierarchy at full size, so the feature works from a
  // page that is on screen.
  auto page = app()->openFrame("p1")->view();
  page->setFrame(root->view()->bounds());
  root->view()->addSubview(page);
}

void CameraFixture::TearDown() {
  // The engine goes first, while the window still exists. The queues are drained after the window
  // is released and before the shared devices are reset, so late work does not spill into the next
  // test.
  PluginEngineFixture::TearDown();
  window.reset();
  root.reset();
  runUntilIdle();
  SimulatedCameras::current().reset();
  Microphone::current().reset();
  UIGestureEnvironment::shared().TEST_reset();
  UIViewAnimation::TEST_reset();
}

void CameraFixture::call(const std::string& action, const nlohmann::json& args) {
  auto answer = pageCall("Camera", action, args);
  // The error text is dereferenced only when the check fails, because the streamed part is
  // evaluated only then.
  EXPECT_FALSE(answer.error) << *answer.error;
  runUntilIdle();
  advance(kPastTransitions);
}

// Returns the answers for one callback in the order they came. Status 1 with message "a" becomes
// {"ok": "a"}, and another status becomes {"error": "a"}. Results that cannot be parsed are left
// out, so a count may be lower than the number of answers sent.
std::vector<nlohmann::json> CameraFixture::answersTo(const std::string& callbackId) const {
  std::vector<nlohmann::json> out;
  for (const auto& a : answers()) {
    if (a.callbackId != callbackId) continue;
    auto result = QLRPluginResult::fromJSONString(a.resultJSON);
    if (!result) continue;
    out.push_back(result->status() == 1 ? nlohmann::json{{"ok", result->message()}}
                                        : nlohmann::json{{"error", result->message()}});
  }
  return out;
}

std::shared_ptr<ZPCamera> CameraFixture::plugin() const {
  // The cast gives null when the feature is served by another class or is absent.
  return std::dynamic_pointer_cast<ZPCamera>(app()->pluginFor(app()->openFrame("p1"), "Camera"));
}

void CameraFixture::userTakesPhoto(const std::string& picture) {
  SimulatedCameras::current().act({CameraAction::Kind::Photo, picture});
  runUntilIdle();
  advance(kPastTransitions);
}

void CameraFixture::userRecords(const std::string& movie) {
  // Start and stop are both given before the queues run, so one call stands for a complete
  // recording.
  SimulatedCameras::current().act({CameraAction::Kind::Record, movie});
  SimulatedCameras::current().act({CameraAction::Kind::Stop, {}});
  runUntilIdle();
  advance(kPastTransitions);
}

void CameraFixture::userCancels() {
  SimulatedCameras::current().act({CameraAction::Kind::Cancel, {}});
  runUntilIdle();
  advance(kPastTransitions);
}

std::string CameraFixture::picture(const std::string& name, int width, int height, int orientation) {
  const std::string path = media.file(name);
  // The comparison is exact: "a.png" is written as png, while "a.jpeg" and "a.PNG" are written as
  // jpg.
  const std::string format = std::filesystem::path(name).extension() == ".png" ? "png" : "jpg";
  EXPECT_TRUE(VNTestMedia::writePicture(path, width, height, format, orientation)) << name;
  return path;
}

std::string CameraFixture::movie(const std::string& name) {
  const std::string path = media.file(name);
  // Size and the other clip settings are fixed, so movies made here differ only in name. A failed
  // write is reported under that name and the path is still returned.
  EXPECT_TRUE(VNTestMedia::writeClip(path, 160, 120, 10, 10, true)) << name;
  return path;
}

std::string CameraFixture::fileOf(const std::string& pagePath) const {
  // A page path that cannot be mapped gives an empty string, so the test fails on its own check
  // and not on an empty optional.
  return JLPathUtil::h5Path2SysPath(pagePath, "", *app()).value_or("");
}
