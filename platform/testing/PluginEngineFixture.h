#pragma once
// Plugin tests: an engine running on a bundle in a fresh sandbox, started as the app starts
// it, with every answer the pages receive recorded. A subclass's SetUp calls this SetUp,
// registers its plugin classes, then startEngine(). The test's thread is the main thread.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"

class QLRCoreApp;
class QLRPluginResult;
struct PageCallAnswer;

class PluginEngineFixture : public MainQueueFixture {
 protected:
  struct Answer {
    std::string callbackId;
    std::string resultJSON;
  };

  // The main queue, and the core's classes registered.
  void SetUp() override;
  // Runs until idle, then closes the engine.
  void TearDown() override;

  // Starts the engine on the bundle at `bundlePath` with `sandbox`, and runs until idle; a
  // fatal test failure when it does not start.
  void startEngine(const std::string& bundlePath);
  // A page call from page "p1", as a page makes it; runs nothing queued.
  PageCallAnswer pageCall(const std::string& feature, const std::string& action, const nlohmann::json& args,
                          bool sync = false);
  // An asynchronous call from `page`; a test failure when the core refuses it.
  void call(const std::string& page, const std::string& feature, const std::string& action, nlohmann::json args);
  // The answers `callbackId` received, in order, after running what is ready.
  std::vector<QLRPluginResult> answersTo(const std::string& callbackId);
  std::shared_ptr<QLRCoreApp> app() const;
  // What the pages received since the start or clearAnswers(), in order.
  const std::vector<Answer>& answers() const;
  void clearAnswers();

  TempDir sandbox;

 private:
  class Recorder;
  std::shared_ptr<Recorder> recorder_;
};
