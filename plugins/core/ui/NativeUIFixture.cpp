/*
 * Sets up a small app around a native UI plugin, drives it with page calls and taps, and reads
 * back what the page was answered. SetUp clears the shared UI state, puts up a window, registers
 * the plugin class and writes the bundle before the engine starts on it. Calls and taps then run
 * the loop until idle and move time on by 0.35 seconds, so a test looks at the state after the
 * picker's slide. TearDown ends the engine before it lets go of the window.
 */
#include "plugins/core/ui/NativeUIFixture.h"

#include <filesystem>
#include <fstream>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/device/Device.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIGestureEnvironment.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewAnimation.h"
#include "platform/ui/UIWindow.h"
#include "plugins/core/ui/ZPNativeUI.h"

namespace {
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
}  // namespace

void NativeUIFixture::SetUp() {
  // The shared singletons outlive a test, so they are reset here before a window is made; state
  // left by an earlier test would otherwise leak into this one.
  PluginEngineFixture::SetUp();
  Device::current().reset();
  UIApplication::sharedApplication()->TEST_reset();
  UIGestureEnvironment::shared().TEST_reset();
  UIViewAnimation::TEST_reset();
  UIKeyboard::TEST_reset();
  window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
  root = std::make_shared<UIViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  // Registration comes before startEngine because features.json names the class by this string.
  registerZPNativeUI(ClassTable::shared());
  writeFile(bundle.file("app.json"), R"({"id": "vx.ui", "name": "UI"})");
  writeFile(bundle.file("features.json"), R"({"NativeUI": "ZPNativeUI"})");
  std::filesystem::create_directories(bundle.file("www"));
  writeFile(bundle.file("www/index.html"), "<html></html>");
  startEngine(bundle.path());
}

void NativeUIFixture::TearDown() {
  // The base goes down while the window and root still stand, so a plugin destroyed there can
  // still dismiss its dialogs through their presenter.
  if (auto r = UIResponder::currentFirstResponder()) r->resignFirstResponder();
  PluginEngineFixture::TearDown();
  window.reset();
  root.reset();
  runUntilIdle();
  UIGestureEnvironment::shared().TEST_reset();
  UIViewAnimation::TEST_reset();
}

void NativeUIFixture::call(const std::string& action, const nlohmann::json& args) {
  auto answer = pageCall("NativeUI", action, args);
  EXPECT_FALSE(answer.error) << *answer.error;
  runUntilIdle();
  advance(0.35);
}

std::vector<nlohmann::json> NativeUIFixture::answersTo(const std::string& callbackId) const {
  // Status 1 gives the bare message; another status is wrapped, so a failure "x" reads as
  // {"error": "x"}. An answer that does not parse is left out, which makes the list shorter than
  // the number of answers.
  std::vector<nlohmann::json> out;
  for (const auto& a : answers()) {
    if (a.callbackId != callbackId) continue;
    auto result = QLRPluginResult::fromJSONString(a.resultJSON);
    if (!result) continue;
    out.push_back(result->status() == 1 ? result->message() : nlohmann::json{{"error", result->message()}});
  }
  return out;
}

bool NativeUIFixture::tap(const std::string& title) {
  bool found = Device::current().touchscreen().tapTitle(title);
  runUntilIdle();
  advance(0.35);
  return found;
}

std::shared_ptr<UIViewController> NativeUIFixture::presented() const { return root->presentedViewController(); }

std::shared_ptr<ZPNativeUI> NativeUIFixture::plugin() const {
  return std::dynamic_pointer_cast<ZPNativeUI>(app()->pluginFor(app()->openFrame("p1"), "NativeUI"));
}

// Goes to the core directly so that the page can be named; the waiting afterwards is the same as
// in call().
void NativeUIFixture::callFrom(const std::string& page, const std::string& action, const nlohmann::json& args) {
  PageCall pageCall;
  pageCall.page = page;
  pageCall.feature = "NativeUI";
  pageCall.action = action;
  pageCall.args = args;
  auto answer = QLRCore::Instance()->execPageCall(pageCall);
  EXPECT_FALSE(answer.error) << *answer.error;
  runUntilIdle();
  advance(0.35);
}

std::shared_ptr<ZPNativeUI> NativeUIFixture::pluginOf(const std::string& page) const {
  return std::dynamic_pointer_cast<ZPNativeUI>(app()->pluginFor(app()->openFrame(page), "NativeUI"));
}

std::string NativeUIFixture::writePNG(const std::string& name, int width, int height, std::array<uint8_t, 4> rgba) {
  std::vector<uint8_t> pixels;
  // One RGBA group per pixel: 2 x 3 gives 6 groups, 24 bytes. The www folder must already exist,
  // which SetUp sees to.
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
  auto image = UIImage::imageWithCGImage(CGImage::withPixels(width, height, std::move(pixels)));
  const auto png = UIImagePNGRepresentation(*image);
  const std::string path = bundle.file("www/" + name);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  return path;
}

bool NativeUIFixture::keptLast(const std::string& callbackId) const {
  bool kept = false;
  for (const auto& a : answers()) {
    if (a.callbackId != callbackId) continue;
    auto result = QLRPluginResult::fromJSONString(a.resultJSON);
    // Each matching answer overwrites the one before, so the last decides; one that does not parse
    // counts as not kept.
    kept = result && result->keepCallback();
  }
  return kept;
}
