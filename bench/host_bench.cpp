// The host's cost per line: 100,000 synchronous storage reads given to vexo-app on standard
// input and as a calls file, output to /dev/null. The app's start and end (a run on empty
// input, interleaved with the others) is taken off before dividing by the lines.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"

namespace {
constexpr int kLines = 100000;
}  // namespace

int main() {
  BenchScratch scratch;
  const std::string lines = scratch.file("lines.jsonl");
  {
    std::ofstream out(lines);
    out << R"({"page": "p", "feature": "Storage", "action": "setItem", "args": ["k", "v"], "sync": true})" << "\n";
    for (int i = 1; i < kLines; ++i)
      out << R"({"page": "p", "feature": "Storage", "action": "getItem", "args": ["k"], "sync": true})" << "\n";
  }
  const std::string app = std::string(VEXO_APP_BINARY) + " --sandbox " + benchQuoted(scratch.file("sandbox"));
  const int rounds = benchRounds();
  const struct {
    const char* path;
    std::string command;
  } ways[] = {
      {"Host, 100k synchronous lines on stdin", app + " < " + benchQuoted(lines)},
      {"Host, 100k synchronous lines with --calls", app + " --calls " + benchQuoted(lines)},
  };
  for (const auto& way : ways) {
    const auto times = benchInterleaved(rounds, [&] { return benchRunCommand(way.command); },
                                        [&] { return benchRunCommand(app + " < /dev/null"); });
    const double perLine = benchExtraTime(times, kLines);
    benchValueRow(way.path, benchDuration(perLine) + " a line", perLine, "goal 3 us", 3e-6);
  }
  return 0;
}
