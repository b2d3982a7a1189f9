#pragma once
// What the benchmarks share: timing by medians of interleaved runs, peer tools run as
// commands, and the rows scripts/bench gathers into its one table. Main thread only.
//
// A row is printed as "row<TAB>path<TAB>project<TAB>peer<TAB>ratio" (ratio: project over
// peer, below 1 is faster); everything else a benchmark prints is for people.
#include <cstdint>
#include <functional>
#include <string>

// Median seconds of each side; negative when a side failed or was not run.
struct BenchTimes {
  double ours = -1;
  double theirs = -1;
};

// How many times each side runs: VEXO_BENCH_ROUNDS, else 5.
int benchRounds();
// Runs `ours`, then `theirs` (when given), `rounds` times over, so both see the same machine.
BenchTimes benchInterleaved(int rounds, const std::function<bool()>& ours, const std::function<bool()>& theirs);
// What `ours` took beyond `theirs` when `theirs` is the same run without the work measured,
// divided over `count` repeats of that work; -1 when a side failed.
double benchExtraTime(const BenchTimes& times, int count = 1);

bool benchHasTool(const std::string& tool);
// Runs a shell command with its output discarded; whether it exited with 0.
bool benchRunCommand(const std::string& command);
// The same, also answering the command's peak memory (resident, in bytes).
bool benchRunCommand(const std::string& command, int64_t& peakBytes);
// The same, also answering the CPU time (user and system seconds) the command used.
bool benchRunCommand(const std::string& command, int64_t& peakBytes, double& cpuSeconds);
std::string benchQuoted(const std::string& text);

// "1.234 s", "12.3 ms", "1.23 us".
std::string benchDuration(double seconds);
// A row of a path beside a peer tool, both timed.
void benchRow(const std::string& path, const BenchTimes& times, const std::string& peer);
// A row of a path beside a goal or a size rather than a tool ("-" when `peer` is empty), in
// any unit: `value` and `peerValue` give the ratio.
void benchValueRow(const std::string& path, const std::string& project, double value, const std::string& peer,
                   double peerValue);
