/*
 * Times one side at a time and prints it beside a peer tool's time, with a negative time standing
 * for a side that gave no result. bestOf produces the times, and report turns negative ones into
 * words before a ratio is taken.
 */
#include "bench/SideBySide.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <stdlib.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp fills in the pattern's X's in place; on failure path stays empty and the destructor
  // removes nothing.
  path = ::mkdtemp(pattern.data()) ? pattern : std::string();
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (!path.empty()) fs::remove_all(path, ec);
}

double bestOf(const std::function<bool()>& work) {
  constexpr int kRounds = 3;
  double best = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    // One failed round ends the run, even after good ones.
    if (!work()) return -1;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

bool has(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
std::string quoted(const std::string& s) { return "'" + s + "'"; }

void report(const char* what, double ours, double theirs, const char* tool) {
  if (ours < 0) return (void)std::printf("%-34s ours failed\n", what);
  if (theirs < 0) return (void)std::printf("%-34s ours %8.3f s   %s not available\n", what, ours, tool);
  std::printf("%-34s ours %8.3f s   %-14s %8.3f s   ratio %.2f\n", what, ours, tool, theirs, ours / theirs);
}
