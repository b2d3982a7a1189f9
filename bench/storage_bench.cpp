// The cost of a storage call from a page to its answer: a synchronous getItem and an
// asynchronous getItemAsync, each through the core's dispatch, on an engine started on a
// scratch sandbox. Runs on the main thread.
#include <functional>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/BenchEngine.h"
#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/foundation/RunLoop.h"

namespace {
constexpr int kCalls = 200000;

// One timed run: `call` kCalls times over.
template <class F>
std::function<bool()> repeated(F call) {
  return [call] {
    for (int i = 0; i < kCalls; ++i)
      if (!call()) return false;
    return true;
  };
}
}  // namespace

int main() {
  BenchScratch scratch;
  BenchEngine engine(scratch.path());
  if (!engine.started() || engine.callSync("Storage", "setItem", {"greeting", "hello"}) != "true") {
    std::fprintf(stderr, "the engine did not start\n");
    return 1;
  }
  const int rounds = benchRounds();
  auto core = QLRCore::Instance();

  const PageCall sync{"bench", "Storage", "getItem", {"greeting"}, true};
  const auto syncTimes =
      benchInterleaved(rounds, repeated([&] { return core->execPageCall(sync).syncText == "string:hello"; }), nullptr);
  benchValueRow("Storage getItem, synchronous, through the dispatch", benchDuration(syncTimes.ours / kCalls),
               syncTimes.ours / kCalls, "goal 1 us", 1e-6);

  const PageCall async{"bench", "Storage", "getItemAsync", {"cb", "greeting"}, false};
  const int64_t before = engine.answerCount();
  const auto asyncTimes = benchInterleaved(rounds, repeated([&] {
    core->execPageCall(async);
    RunLoop::main().runUntilIdle();  // the answer reaches the page on the main queue
    return true;
  }), nullptr);
  const bool everyAnswer = engine.answerCount() - before == int64_t{kCalls} * rounds;
  benchValueRow("Storage getItemAsync, through the dispatch to the answer",
               everyAnswer ? benchDuration(asyncTimes.ours / kCalls) : "not every call answered",
               everyAnswer ? asyncTimes.ours / kCalls : -1, "", 0);
  return 0;
}
