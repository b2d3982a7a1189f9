#include "platform/testing/PluginEngineFixture.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/CoreRegistration.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/runtime/ClassTable.h"

class PluginEngineFixture::Recorder : public QLRCoreObserver {
 public:
  void frameDidReceiveCallback(const QLRCoreAppFrame&, const std::string& callbackId,
                               const std::string& resultJSON) override {
    answers.push_back({callbackId, resultJSON});
  }
  std::vector<Answer> answers;
};

void PluginEngineFixture::SetUp() {
  MainQueueFixture::SetUp();
  registerCoreClasses(ClassTable::shared());
}

void PluginEngineFixture::TearDown() {
  runUntilIdle();
  QLRCore::destoryEngine();
  QLRCore::TEST_setLaunchArguments(std::nullopt);
  MainQueueFixture::TearDown();
}

void PluginEngineFixture::startEngine(const std::string& bundlePath) {
  QLRCoreLaunchArguments arguments;
  arguments.bundlePath = bundlePath;
  arguments.sandboxPath = sandbox.path();
  QLRCore::TEST_setLaunchArguments(arguments);
  ASSERT_TRUE(QLRCore::initEngineWihtOptions(nlohmann::json::object(), 0, {}));
  recorder_ = std::make_shared<Recorder>();
  QLRCore::Instance()->setObserver(recorder_);
  QLRCore::Instance()->start();
  runUntilIdle();
}

PageCallAnswer PluginEngineFixture::pageCall(const std::string& feature, const std::string& action,
                                             const nlohmann::json& args, bool sync) {
  PageCall call;
  call.page = "p1";
  call.feature = feature;
  call.action = action;
  call.args = args;
  call.sync = sync;
  return QLRCore::Instance()->execPageCall(call);
}

void PluginEngineFixture::call(const std::string& page, const std::string& feature, const std::string& action,
                               nlohmann::json args) {
  PageCall c;
  c.page = page;
  c.feature = feature;
  c.action = action;
  c.args = std::move(args);
  auto answer = QLRCore::Instance()->execPageCall(c);
  EXPECT_FALSE(answer.error) << action << ": " << answer.error.value_or("");
}

std::vector<QLRPluginResult> PluginEngineFixture::answersTo(const std::string& callbackId) {
  runUntilIdle();
  std::vector<QLRPluginResult> out;
  for (const auto& a : answers())
    if (a.callbackId == callbackId)
      if (auto r = QLRPluginResult::fromJSONString(a.resultJSON)) out.push_back(*r);
  return out;
}

std::shared_ptr<QLRCoreApp> PluginEngineFixture::app() const { return QLRCore::Instance()->appManager().getFirstApp(); }

const std::vector<PluginEngineFixture::Answer>& PluginEngineFixture::answers() const {
  static const std::vector<Answer> none;
  return recorder_ ? recorder_->answers : none;
}

void PluginEngineFixture::clearAnswers() {
  if (recorder_) recorder_->answers.clear();
}
