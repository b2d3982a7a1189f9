#pragma once
// Engine tests: an engine running on a bundle in a fresh sandbox, started as the app starts
// it, with every answer the pages receive and every toast recorded. A subclass's SetUp calls
// this SetUp, registers its plugin classes, then starts the engine on a bundle of its own
// (startEngine) or on a tiny one naming the test's plugin classes (startEngineWithFeatures).
// The test's thread is the main thread.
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
    std::string page;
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
  // Starts the engine on a bundle written for the test: app "T" whose features.json is
  // `features` (feature name -> class name); false when it would not start.
  bool startEngineWithFeatures(const nlohmann::json& features);
  // The bundle the engine was started on.
  const std::string& bundlePath() const { return bundlePath_; }

  // A page call from page "p1", as a page makes it; runs nothing queued.
  PageCallAnswer pageCall(const std::string& feature, const std::string& action, const nlohmann::json& args,
                          bool sync = false);
  // The same from `page`.
  PageCallAnswer pageCallFrom(const std::string& page, const std::string& feature, const std::string& action,
                              const nlohmann::json& args, bool sync = false);
  // An asynchronous call from `page`; a test failure when the core refuses it.
  void call(const std::string& page, const std::string& feature, const std::string& action, nlohmann::json args);
  // The answers `callbackId` received, in order, after running what is ready.
  std::vector<QLRPluginResult> answersTo(const std::string& callbackId);
  std::shared_ptr<QLRCoreApp> app() const;
  // What the pages received since the start or clearAnswers(), in order.
  const std::vector<Answer>& answers() const;
  void clearAnswers();
  // The answers as "page callbackId status message keep|done" lines.
  std::vector<std::string> answerLines() const;
  // The toasts the core showed, in order.
  const std::vector<std::string>& toasts() const;

  TempDir sandbox;

 private:
  class Recorder;
  bool launch(const std::string& bundlePath);

  TempDir testBundle_;
  std::string bundlePath_;
  std::shared_ptr<Recorder> recorder_;
};
