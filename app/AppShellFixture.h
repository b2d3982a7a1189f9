#pragma once
// Test support for the app shell: the app delegate launched by the simulated system on the
// sample bundle in a fresh sandbox, with a recording observer on every engine it makes.
// The test's thread is the main thread; each test starts from a new process's state.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"

class AppDelegate;
class UIApplication;

// Records the numbered system events and toasts that reach the engine.
class RecordingCoreObserver : public QLRCoreObserver {
 public:
  struct Event {
    int64_t event;
    std::any object;
    bool instanceCall;
  };
  void coreDidReceiveSysEvent(int64_t event, const std::any& object, bool instanceCall) override;
  void coreDidShowToast(const std::string& text, int64_t verticalAlignment) override;

  // The events as one line, e.g. "2 nil class, 11 3 instance".
  std::string eventsText() const;
  static std::string describe(const std::any& object);

  std::vector<Event> events;
  std::vector<std::pair<std::string, int64_t>> toasts;
  std::function<void()> onToast;  // a probe run inside the toast call
};

class AppShellFixture : public MainQueueFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A copy of the sample bundle with `settings` merged into settings.json and, when given,
  // another app id.
  std::string bundleWith(const nlohmann::json& settings, const std::string& appID = "");
  // The bundle the next engine loads.
  void useBundle(const std::string& path);
  // Sets the app delegate on the application and sends the launch; answers the launch answer.
  bool launch(const nlohmann::json& options = nlohmann::json::object());
  // Launches and lets the engine start.
  void launchAndStart(const nlohmann::json& settings = nlohmann::json::object());

  static std::string sampleBundle();

  TempDir sandbox;
  TempDir bundles;
  std::shared_ptr<UIApplication> app;
  std::shared_ptr<AppDelegate> delegate;
  std::shared_ptr<RecordingCoreObserver> observer;

 private:
  int bundleCount_ = 0;
};
