/*
 * Times two pieces of work in turn, reduces each side to a median and prints the pair as one table
 * row. A negative time stands for a failure all the way through: timed returns it,
 * benchInterleaved passes it on, and the row printers turn it into words rather than a number.
 * Peer tools run through the shell with their output thrown away, and the longest benchRunCommand
 * overload also collects the child's resource usage.
 */
#include "bench/BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  // An even count averages the two middle values: 1, 2, 4, 10 gives 3.
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double timed(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  if (!work()) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string ratioText(double ours, double theirs) {
  if (ours < 0) return "failed";
  if (theirs <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ours / theirs);
  return text;
}

void printRow(const std::string& path, const std::string& project, const std::string& peer, const std::string& ratio) {
  std::printf("row\t%s\t%s\t%s\t%s\n", path.c_str(), project.c_str(), peer.c_str(), ratio.c_str());
  std::fflush(stdout);
}
}  // namespace

int benchRounds() {
  const char* text = std::getenv("VEXO_BENCH_ROUNDS");
  // atoi gives 0 for text that is not a number, so that falls back to 5 as well.
  const int rounds = text ? std::atoi(text) : 0;
  return rounds > 0 ? rounds : 5;
}

BenchTimes benchInterleaved(int rounds, const std::function<bool()>& ours, const std::function<bool()>& theirs) {
  std::vector<double> mine, peer;
  // A missing peer counts as failed from the start, so its empty function is never called.
  bool oursFailed = false, theirsFailed = !theirs;
  const auto side = [&](const std::function<bool()>& work, bool& failed, std::vector<double>& times) {
    // One failure drops a side from the later rounds and from the result, while the other side
    // goes on.
    if (failed) return;
    const double t = timed(work);
    failed = t < 0;
    times.push_back(t);
  };
  for (int i = 0; i < rounds; ++i) {
    side(ours, oursFailed, mine);
    side(theirs, theirsFailed, peer);
  }
  return {oursFailed ? -1 : median(mine), theirsFailed ? -1 : median(peer)};
}

bool benchHasTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool benchRunCommand(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool benchRunCommand(const std::string& command, int64_t& peakBytes) {
  double cpuSeconds = 0;
  return benchRunCommand(command, peakBytes, cpuSeconds);
}

bool benchRunCommand(const std::string& command, int64_t& peakBytes, double& cpuSeconds) {
  const std::string line = command + " >/dev/null 2>&1";
  // wait4 reports this child's usage, which std::system would not give.
  const pid_t child = ::fork();
  if (child < 0) return false;
  // _exit, unlike exit, leaves the parent's buffered output and exit handlers alone; 127 makes a
  // failed exec count as a failure.
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child) return false;
  // Linux gives ru_maxrss in KiB: 2048 becomes 2097152 bytes.
  peakBytes = static_cast<int64_t>(usage.ru_maxrss) * 1024;  // the largest process of the command
  cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string benchQuoted(const std::string& text) {
  std::string out = "'";
  // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

double benchExtraTime(const BenchTimes& times, int count) {
  return times.ours < 0 || times.theirs < 0 ? -1 : (times.ours - times.theirs) / count;
}

std::string benchDuration(double seconds) {
  char text[32];
  // The unit is chosen before rounding, so 0.99996 prints as "1000.0 ms".
  if (seconds >= 1) std::snprintf(text, sizeof text, "%.3f s", seconds);
  else if (seconds >= 1e-3) std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
  else std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  return text;
}

void benchRow(const std::string& path, const BenchTimes& times, const std::string& peer) {
  printRow(path, times.ours < 0 ? "failed" : benchDuration(times.ours),
           times.theirs < 0 ? peer + " (not run)" : peer + " " + benchDuration(times.theirs),
           ratioText(times.ours, times.theirs));
}

void benchValueRow(const std::string& path, const std::string& project, double value, const std::string& peer,
                   double peerValue) {
  printRow(path, value < 0 ? "failed" : project, peer.empty() ? "-" : peer, ratioText(value, peerValue));
}
