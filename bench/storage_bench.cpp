// The cost of a storage call from a page to its answer: a synchronous getItem and an
// asynchronous getItemAsync, each through the core's dispatch, on an engine started on a
// temporary sandbox. Runs on the main thread.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppRegistration.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/runtime/ClassTable.h"

namespace {

// Keeps the last answer a page received.
class AnswerCapture : public QLRCoreObserver {
 public:
  void frameDidReceiveCallback(const QLRCoreAppFrame&, const std::string&, const std::string& resultJSON) override {
    last = resultJSON;
    ++count;
  }
  std::string last;
  int64_t count = 0;
};

std::shared_ptr<AnswerCapture> capture;

PageCall storageCall(const std::string& action, nlohmann::json args, bool sync) {
  return PageCall{"main", "Storage", action, std::move(args), sync};
}

void BM_getItem(benchmark::State& state) {
  auto core = QLRCore::Instance();
  const PageCall call = storageCall("getItem", {"greeting"}, true);
  if (core->execPageCall(call).syncText != std::optional<std::string>("string:hello"))
    return state.SkipWithError("getItem gave a wrong answer");
  for (auto _ : state) {
    auto answer = core->execPageCall(call);
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_getItem);

void BM_getItemAsync(benchmark::State& state) {
  auto core = QLRCore::Instance();
  const PageCall call = storageCall("getItemAsync", {"cb", "greeting"}, false);
  const std::string expected = R"({"status":1,"message":{"data":"hello"},"keepCallback":false})";
  core->execPageCall(call);
  RunLoop::main().runUntilIdle();
  if (capture->last != expected) return state.SkipWithError("getItemAsync gave a wrong answer");
  const int64_t before = capture->count;
  for (auto _ : state) {
    core->execPageCall(call);
    RunLoop::main().runUntilIdle();  // the answer reaches the page on the main queue
    benchmark::DoNotOptimize(capture->last);
  }
  if (capture->count - before != static_cast<int64_t>(state.iterations()))
    state.SkipWithError("not every call was answered once");
}
BENCHMARK(BM_getItemAsync);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::string sandbox = (std::filesystem::temp_directory_path() / "vexo-bench-XXXXXX").string();
  if (!::mkdtemp(sandbox.data())) return 1;
  RunLoop::main().bindToCurrentThread();
  registerAppClasses(ClassTable::shared());
  QLRCore::TEST_setLaunchArguments(
      QLRCoreLaunchArguments{VEXO_SOURCE_DIR "/samples/VXSample", sandbox, std::nullopt});
  int status = 1;
  if (QLRCore::initEngineWihtOptions(nlohmann::json::object(), 0, {})) {
    auto core = QLRCore::Instance();
    capture = std::make_shared<AnswerCapture>();
    core->setObserver(capture);
    core->start();
    if (core->execPageCall(storageCall("setItem", {"greeting", "hello"}, true)).syncText == "true") {
      benchmark::RunSpecifiedBenchmarks();
      status = 0;
    }
    QLRCore::destoryEngine();
    RunLoop::main().runUntilIdle();
  }
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(sandbox, ec);
  return status;
}
