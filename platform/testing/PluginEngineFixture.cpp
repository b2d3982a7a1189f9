/*
 * Drives a real engine from a test body: launch hands over the bundle and sandbox through the test
 * launch arguments, attaches a Recorder and starts the engine, and page calls then go straight to
 * the shared QLRCore instance. Results come back through the Recorder, which the answer and toast
 * accessors read. SetUp must have registered the core's classes before a launch, and page calls
 * need a launch that succeeded.
 */
#include "platform/testing/PluginEngineFixture.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/CoreRegistration.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/foundation/FileUtil.h"
#include "platform/runtime/ClassTable.h"

class PluginEngineFixture::Recorder : public QLRCoreObserver {
 public:
  void frameDidReceiveCallback(const QLRCoreAppFrame& frame, const std::string& callbackId,
                               const std::string& resultJSON) override {
    // The frame's ID is stored as text, so an answer can be read after its frame is gone.
    answers.push_back({frame.frameID(), callbackId, resultJSON});
  }
  void coreDidShowToast(const std::string& text, int64_t) override { toasts.push_back(text); }
  std::vector<Answer> answers;
  std::vector<std::string> toasts;
};

void PluginEngineFixture::SetUp() {
  MainQueueFixture::SetUp();
  registerCoreClasses(ClassTable::shared());
}

void PluginEngineFixture::TearDown() {
  // Queued work runs while the engine still exists; the launch arguments are cleared after it
  // closes, so they do not leak into the next test.
  runUntilIdle();
  QLRCore::destoryEngine();
  QLRCore::TEST_setLaunchArguments(std::nullopt);
  MainQueueFixture::TearDown();
}

void PluginEngineFixture::startEngine(const std::string& bundlePath) { ASSERT_TRUE(launch(bundlePath)); }

bool PluginEngineFixture::startEngineWithFeatures(const nlohmann::json& features) {
  const std::string bundle = testBundle_.path();
  // A failed write ends here with false, before an engine is made.
  if (!writeFileAtomically(bundle + "/app.json", std::string(R"({"id": "T"})")) ||
      !writeFileAtomically(bundle + "/features.json", features.dump()))
    return false;
  return launch(bundle);
}

bool PluginEngineFixture::launch(const std::string& bundlePath) {
  QLRCoreLaunchArguments arguments;
  arguments.bundlePath = bundlePath;
  arguments.sandboxPath = sandbox.path();
  // The init call below gets an empty object, so the bundle and sandbox paths reach the engine
  // through these arguments and must be set first.
  QLRCore::TEST_setLaunchArguments(arguments);
  if (!QLRCore::initEngineWihtOptions(nlohmann::json::object(), 0, {})) return false;
  bundlePath_ = bundlePath;
  // A new recorder per launch begins with empty lists, and it is attached before the start so that
  // answers and toasts from the start itself are kept.
  recorder_ = std::make_shared<Recorder>();
  QLRCore::Instance()->setObserver(recorder_);
  QLRCore::Instance()->start();
  runUntilIdle();
  return true;
}

PageCallAnswer PluginEngineFixture::pageCall(const std::string& feature, const std::string& action,
                                             const nlohmann::json& args, bool sync) {
  return pageCallFrom("p1", feature, action, args, sync);
}

PageCallAnswer PluginEngineFixture::pageCallFrom(const std::string& page, const std::string& feature,
                                                 const std::string& action, const nlohmann::json& args, bool sync) {
  PageCall call;
  call.page = page;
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
  // EXPECT rather than ASSERT: a refused call is reported with its action and the test goes on.
  EXPECT_FALSE(answer.error) << action << ": " << answer.error.value_or("");
}

std::vector<QLRPluginResult> PluginEngineFixture::answersTo(const std::string& callbackId) {
  // Draining first lets queued answers arrive. Recorded text that does not parse as a result is
  // left out here, while answerLines shows it.
  runUntilIdle();
  std::vector<QLRPluginResult> out;
  for (const auto& a : answers())
    if (a.callbackId == callbackId)
      if (auto r = QLRPluginResult::fromJSONString(a.resultJSON)) out.push_back(*r);
  return out;
}

std::shared_ptr<QLRCoreApp> PluginEngineFixture::app() const { return QLRCore::Instance()->appManager().getFirstApp(); }

const std::vector<PluginEngineFixture::Answer>& PluginEngineFixture::answers() const {
  // Before a successful launch there is no recorder, and the returned reference must outlive the
  // call, hence the static empty list. Afterwards the reference also shows later answers, until
  // another launch replaces the recorder.
  static const std::vector<Answer> none;
  return recorder_ ? recorder_->answers : none;
}

void PluginEngineFixture::clearAnswers() {
  // The recorded toasts stay.
  if (recorder_) recorder_->answers.clear();
}

std::vector<std::string> PluginEngineFixture::answerLines() const {
  // For example, page p1 receiving the string ok with status 1 under callback cb7, not kept,
  // reads: p1 cb7 1 "ok" done. Unlike answersTo, this runs nothing first.
  std::vector<std::string> lines;
  for (const auto& a : answers()) {
    auto result = QLRPluginResult::fromJSONString(a.resultJSON);
    lines.push_back(a.page + " " + a.callbackId + " " +
                    (result ? std::to_string(result->status()) + " " + result->orderedMessage().dump() + " " +
                                  (result->keepCallback() ? "keep" : "done")
                            : "not-a-result " + a.resultJSON));
  }
  return lines;
}

const std::vector<std::string>& PluginEngineFixture::toasts() const {
  static const std::vector<std::string> none;
  return recorder_ ? recorder_->toasts : none;
}
