#pragma once
// Helpers of the benchmarks that time our code beside a peer command-line tool in one run:
// a scratch folder, the best of three rounds, running the tool, and the printed row with
// the ratio (ours over theirs: below 1 is faster). The tools' times include their start.
#include <functional>
#include <string>

// A fresh folder for the run's files, removed at the end.
struct ScratchDir {
  explicit ScratchDir(const std::string& prefix);
  ~ScratchDir();
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// The best time in seconds of three rounds; -1 when a round fails.
double bestOf(const std::function<bool()>& work);
bool has(const char* tool);
// Runs a shell command quietly; whether it succeeded.
bool run(const std::string& command);
std::string quoted(const std::string& s);
void report(const char* what, double ours, double theirs, const char* tool);
