/*
 * Makes asynchronous page calls look blocking to a benchmark by pumping the main run loop on the
 * calling thread until it is idle. Answers land in a recorder set as the engine's observer:
 * callAndWait clears its text, makes the call, pumps the loop and reads the text back. callSync
 * takes its text from the call's own return value instead. Both need started() to be true, as the
 * constructor makes the recorder only after the engine has initialised.
 */
#include "bench/BenchEngine.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/AppRegistration.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/runtime/ClassTable.h"

class BenchEngine::Recorder : public QLRCoreObserver {
 public:
  // Large answers (XHR bodies) are only counted: copying them would be measured too.
  void frameDidReceiveCallback(const QLRCoreAppFrame&, const std::string&, const std::string& resultJSON) override {
    // An answer of 4096 bytes is kept whole, one of 4097 becomes "(4097 bytes)"; both are counted.
    last = resultJSON.size() <= 4096 ? resultJSON : "(" + std::to_string(resultJSON.size()) + " bytes)";
    ++count;
  }
  // Answers in pieces are looked at as the host looks at them, without joining them first.
  void frameDidReceiveCallbackText(const QLRCoreAppFrame&, const std::string&, const CallbackText& resultJSON) override {
    last = resultJSON.size() <= 4096 ? resultJSON.joined() : "(" + std::to_string(resultJSON.size()) + " bytes)";
    ++count;
  }
  std::string last;
  int64_t count = 0;
};

BenchEngine::BenchEngine(const std::string& sandbox) {
  RunLoop::main().bindToCurrentThread();
  static const bool registered = [] {
    registerAppClasses(ClassTable::shared());
    return true;
  }();
  (void)registered;
  QLRCore::TEST_setLaunchArguments(QLRCoreLaunchArguments{VEXO_SOURCE_DIR "/samples/VXSample", sandbox, std::nullopt});
  // Returning here leaves recorder_ null and started_ false, which answerCount, lastAnswer and
  // documentsFolder check for.
  if (!QLRCore::initEngineWihtOptions(nlohmann::json::object(), 0, {})) return;
  recorder_ = std::make_shared<Recorder>();
  // Set before start(), so answers given during the start are counted too.
  QLRCore::Instance()->setObserver(recorder_);
  QLRCore::Instance()->start();
  RunLoop::main().runUntilIdle();
  started_ = true;
}

BenchEngine::~BenchEngine() {
  // Queued work runs while the engine still exists; the second pass runs what its destruction
  // queued.
  RunLoop::main().runUntilIdle();
  QLRCore::destoryEngine();
  RunLoop::main().runUntilIdle();
  QLRCore::TEST_setLaunchArguments(std::nullopt);
}

std::string BenchEngine::callAndWait(const std::string& feature, const std::string& action, const nlohmann::json& args) {
  // Without this, a call that got no answer would return the previous call's text.
  recorder_->last.clear();
  QLRCore::Instance()->execPageCall(PageCall{"bench", feature, action, args, false});
  RunLoop::main().runUntilIdle();
  return recorder_->last;
}

std::optional<std::string> BenchEngine::callSync(const std::string& feature, const std::string& action,
                                                 const nlohmann::json& args) {
  return QLRCore::Instance()->execPageCall(PageCall{"bench", feature, action, args, true}).syncText;
}

std::string BenchEngine::systemPath(const std::string& pagePath) const {
  auto app = QLRCore::Instance()->appManager().getFirstApp();
  return app ? JLPathUtil::h5Path2SysPath(pagePath, "", *app).value_or("") : "";
}

std::string BenchEngine::documentsFolder() const {
  const std::string doc = started_ ? systemPath("_doc/") : "";
  std::error_code ec;
  // The error code is ignored: is_directory decides, so a folder that already exists passes.
  if (doc.empty() || (std::filesystem::create_directories(doc, ec), !std::filesystem::is_directory(doc))) return "";
  return doc;
}

int64_t BenchEngine::answerCount() const { return recorder_ ? recorder_->count : 0; }

std::string BenchEngine::lastAnswer() const { return recorder_ ? recorder_->last : std::string(); }
