#pragma once
// Core tests: a running engine on a tiny bundle written into a temporary folder (app.json,
// features.json naming the test's plugin classes) with its sandbox beside it, and an
// observer that records what the pages receive. The test's thread is the main thread.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"

class QLRCoreApp;

class RecordingObserver : public QLRCoreObserver {
 public:
  struct Answer {
    std::string page;
    std::string callbackId;
    std::string result;
  };
  void frameDidReceiveCallback(const QLRCoreAppFrame& frame, const std::string& callbackId,
                               const std::string& resultJSON) override;
  std::vector<Answer> answers;
};

class RunningCoreFixture : public MainQueueFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the engine through its process arguments on a bundle whose features.json is
  // `features` (feature name -> class name); false when it would not start.
  bool startCore(const nlohmann::json& features);
  std::shared_ptr<QLRCore> core() const { return QLRCore::Instance(); }
  std::shared_ptr<QLRCoreApp> app() const;
  PageCallAnswer call(const std::string& page, const std::string& feature, const std::string& action,
                      nlohmann::json args = nlohmann::json::array(), bool sync = false);
  // The recorded answers as "page callbackId status message keepCallback" lines.
  std::vector<std::string> answerLines() const;

  TempDir dir_;
  std::shared_ptr<RecordingObserver> observer_ = std::make_shared<RecordingObserver>();
};
