/*
 * Starts an engine as a process would, by pointing the global argument count and vector at a
 * command line built here, then sends page calls to it and formats what the observer recorded.
 * SetUp registers the core's classes before startCore needs them. Neither startCore nor call
 * drains the main queue itself, so a test expecting queued answers runs it before answerLines.
 */
#include "platform/testing/RunningCoreFixture.h"

#include "platform/core/engine/CoreRegistration.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/base/ZeliGlobals.h"
#include "platform/foundation/FileUtil.h"
#include "platform/runtime/ClassTable.h"

void RecordingObserver::frameDidReceiveCallback(const QLRCoreAppFrame& frame, const std::string& callbackId,
                                                const std::string& resultJSON) {
  answers.push_back({frame.frameID(), callbackId, resultJSON});
}

void RunningCoreFixture::SetUp() {
  MainQueueFixture::SetUp();
  registerCoreClasses(ClassTable::shared());
  zeliArgc = 0;
  zeliArgv = nullptr;
}

void RunningCoreFixture::TearDown() {
  // The engine closes before the base fixture is torn down, the reverse of the order in which they
  // were set up.
  QLRCore::destoryEngine();
  zeliArgc = 0;
  zeliArgv = nullptr;
  MainQueueFixture::TearDown();
}

bool RunningCoreFixture::startCore(const nlohmann::json& features) {
  const std::string bundle = dir_.file("bundle"), sandbox = dir_.file("sandbox");
  if (!writeFileAtomically(bundle + "/app.json", std::string(R"({"id": "T"})")) ||
      !writeFileAtomically(bundle + "/features.json", features.dump()))
    return false;
  std::vector<std::string> args = {"vexo-core-test", "--bundle", bundle, "--sandbox", sandbox};
  // These pointers lead into the strings of args, so args must not change until the engine is
  // made. The closing null is not counted: zeliArgc becomes 5.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  zeliArgc = static_cast<int>(args.size());
  zeliArgv = argv.data();
  // The globals are cleared right after this, on success and failure alike, since args and argv
  // die with this method.
  const bool made = QLRCore::initEngineWihtOptions(nlohmann::json::object(), 0, {});
  zeliArgc = 0;  // the engine keeps its own copy of what it read
  zeliArgv = nullptr;
  if (!made) return false;
  // Attached before the app starts, so answers sent during the start are recorded. The observer
  // belongs to the fixture, so a second startCore adds to the same list.
  core()->setObserver(observer_);
  // The app, not the engine: the engine's start would serve page calls from standard input.
  app()->start(nlohmann::json::object());
  return true;
}

std::shared_ptr<QLRCoreApp> RunningCoreFixture::app() const {
  auto c = core();
  // Without an engine this gives null, whereas call needs a running one.
  return c ? c->appManager().getFirstApp() : nullptr;
}

PageCallAnswer RunningCoreFixture::call(const std::string& page, const std::string& feature,
                                        const std::string& action, nlohmann::json args, bool sync) {
  PageCall pageCall{page, feature, action, std::move(args), sync};
  return core()->execPageCall(pageCall);
}

std::vector<std::string> RunningCoreFixture::answerLines() const {
  std::vector<std::string> lines;
  for (const auto& a : observer_->answers) {
    auto result = QLRPluginResult::fromJSONString(a.result);
    lines.push_back(a.page + " " + a.callbackId + " " +
                    (result ? std::to_string(result->status()) + " " + result->orderedMessage().dump() + " " +
                                  (result->keepCallback() ? "keep" : "done")
                            : "not-a-result " + a.result));
  }
  return lines;
}
