/*
 * Gives each test the state of a new process, although all tests in a binary share its singletons.
 * SetUp and TearDown both reset them, useBundle chooses what the next engine loads, and launch
 * sends a new delegate through the simulated application. The observer is installed before any
 * launch, so it sees an engine's events from the start.
 */
#include "app/AppShellFixture.h"

#include <filesystem>
#include <fstream>

#include "app/AppDelegate.h"
#include "app/AppRegistration.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/storage/StorageManager.h"
#include "platform/core/base/ZeliGlobals.h"
#include "platform/device/Device.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIKitTypes.h"

namespace {
// The engine goes first, while the storage, application and device it may use are still in place.
void resetProcess() {
  QLRCore::destoryEngine();
  StorageManager::TEST_reset();
  UIApplication::sharedApplication()->TEST_reset();
  Device::current().reset();
  QLRCore::TEST_setLaunchArguments(std::nullopt);
  QLRCore::TEST_setObserverForNewEngines(nullptr);
}

nlohmann::json readJSON(const std::filesystem::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

// The temporary stream closes at the end of the statement, so the file is complete when the
// function returns.
void writeJSON(const std::filesystem::path& path, const nlohmann::json& json) { std::ofstream(path) << json.dump(2); }
}  // namespace

void RecordingCoreObserver::coreDidReceiveSysEvent(int64_t event, const std::any& object, bool instanceCall) {
  events.push_back({event, object, instanceCall});
}

void RecordingCoreObserver::coreDidShowToast(const std::string& text, int64_t verticalAlignment) {
  toasts.emplace_back(text, verticalAlignment);
  // The toast is stored first, so a probe already finds it in the list.
  if (onToast) onToast();
}

std::string RecordingCoreObserver::describe(const std::any& object) {
  if (!object.has_value()) return "nil";
  // any_cast matches exact types: a plain int would miss this branch and fall through to the "?"
  // text.
  if (auto n = std::any_cast<int64_t>(&object)) return std::to_string(*n);
  if (auto r = std::any_cast<OpenURLRequest>(&object)) return nlohmann::json::array({r->url, r->options}).dump();
  if (auto s = std::any_cast<UIApplicationShortcutItem>(&object)) return "shortcut:" + s->type;
  if (auto a = std::any_cast<NSUserActivity>(&object)) return "activity:" + a->webpageURL;
  return std::string("?") + object.type().name();
}

std::string RecordingCoreObserver::eventsText() const {
  std::string out;
  for (const auto& e : events) {
    if (!out.empty()) out += ", ";
    out += std::to_string(e.event) + " " + describe(e.object) + (e.instanceCall ? " instance" : " class");
  }
  return out;
}

std::string AppShellFixture::sampleBundle() { return std::string(VEXO_SOURCE_DIR) + "/samples/VXSample"; }

void AppShellFixture::SetUp() {
  MainQueueFixture::SetUp();
  // The shared class table outlives each test, so a static local makes the registration run once
  // per process.
  static const bool registered = (registerAppClasses(ClassTable::shared()), true);
  (void)registered;
  resetProcess();
  zeliArgc = 0;
  zeliArgv = nullptr;
  // Must follow resetProcess, which clears the launch arguments and the engine observer.
  useBundle(sampleBundle());
  observer = std::make_shared<RecordingCoreObserver>();
  QLRCore::TEST_setObserverForNewEngines(observer);
  app = UIApplication::sharedApplication();
}

void AppShellFixture::TearDown() {
  // Lets queued blocks run while the delegate and engine still exist.
  runUntilIdle();
  delegate.reset();
  resetProcess();
  MainQueueFixture::TearDown();
}

std::string AppShellFixture::bundleWith(const nlohmann::json& settings, const std::string& appID) {
  namespace fs = std::filesystem;
  // The counter gives each copy its own directory, bundle1 and then bundle2, so one test can make
  // several.
  const fs::path dir = fs::path(bundles.path()) / ("bundle" + std::to_string(++bundleCount_));
  fs::copy(sampleBundle(), dir, fs::copy_options::recursive);
  auto merged = readJSON(dir / "settings.json");
  // Replaces whole top-level keys and keeps the sample's other settings.
  if (settings.is_object()) merged.update(settings);
  writeJSON(dir / "settings.json", merged);
  if (!appID.empty()) {
    auto info = readJSON(dir / "app.json");
    info["id"] = appID;
    writeJSON(dir / "app.json", info);
  }
  return dir.string();
}

void AppShellFixture::useBundle(const std::string& path) {
  QLRCore::TEST_setLaunchArguments(QLRCoreLaunchArguments{path, sandbox.path(), std::nullopt});
}

bool AppShellFixture::launch(const nlohmann::json& options) {
  delegate = std::make_shared<AppDelegate>();
  app->setDelegate(delegate);
  return app->launch(options);
}

void AppShellFixture::launchAndStart(const nlohmann::json& settings) {
  if (!settings.empty()) useBundle(bundleWith(settings));
  // A failed assertion leaves only this helper, and the calling test continues.
  ASSERT_TRUE(launch());
  runUntilIdle();
  // Drops the launch's own events, so tests see only what they cause.
  observer->events.clear();
}
