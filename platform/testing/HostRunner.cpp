/*
 * Starts the app as a child process on a file of protocol lines and gathers its output, standard
 * error and ending into a HostRun. Calls and standard error pass through files and standard output
 * through a pipe, so one loop can read the pipe to its end before the child is waited for. The
 * JSON helpers build lines for such a run and pick out what a page logged, while faultOfRun turns
 * a bad ending or a sanitizer report into text for a test's message.
 */
#include "platform/testing/HostRunner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/TempDir.h"

std::string sampleBundlePath() { return VEXO_SOURCE_DIR "/samples/VXSample"; }

std::string sampleBundleWithSettings(const std::string& folder, const nlohmann::json& settings) {
  namespace fs = std::filesystem;
  const std::string bundle = folder + "/bundle";
  fs::copy(sampleBundlePath(), bundle, fs::copy_options::recursive);
  // With exceptions off, a missing or malformed file parses to a discarded value, which is not an
  // object, so the merge then starts from an empty one.
  auto merged = nlohmann::json::parse(readFileBytes(bundle + "/settings.json").value_or(std::vector<uint8_t>{}), nullptr,
                                      false);
  if (!merged.is_object()) merged = nlohmann::json::object();
  // A merge patch goes into nested objects key by key: {"limits": {"a": 1}} changes that one limit
  // and keeps the others, and a null value removes its key.
  merged.merge_patch(settings);
  writeFileAtomically(bundle + "/settings.json", merged.dump(2));
  return bundle;
}

// A quote cannot be escaped inside single quotes, so each one closes the string, adds \' and opens
// it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

namespace {
// The stderr of a child, read once it ended: a file, so neither stream can fill and stall it.
std::string readAll(const std::string& path) {
  auto bytes = readFileBytes(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The sanitizers' and the C library's words for a fault found at run time, and the app's own
// when something of it was left to the process's statics.
constexpr const char* kReportMarkers[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                          "ERROR: UndefinedBehaviorSanitizer", "runtime error:",
                                          "Sanitizer:DEADLYSIGNAL", "WARNING: ThreadSanitizer",
                                          "free(): ", "malloc(): ", "double free or corruption",
                                          "outlived the app"};
}  // namespace

HostRun runHost(const std::string& sandbox, const std::vector<std::string>& calls, const std::string& bundle,
                bool withoutReadOverride) {
  TempDir dir;
  const std::string callsPath = dir.file("calls.jsonl"), errorsPath = dir.file("stderr.txt");
  {
    std::ofstream out(callsPath);
    for (const auto& line : calls) out << line << '\n';
  }
  HostRun run;
  int out[2];
  // Close-on-exec keeps both pipe ends out of other programs started meanwhile; the dup2 below
  // gives the child its standard output without that flag. A failed pipe returns the default
  // result, exit code -1.
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  const std::string binary = VEXO_APP_BINARY, bundlePath = bundle.empty() ? sampleBundlePath() : bundle;
  std::vector<std::string> args;
  // Root's override leaves the app's bounding and inheritable sets, so the app never has it.
  if (withoutReadOverride && ::geteuid() == 0)
    args = {"/usr/bin/setpriv", "--inh-caps=-dac_override,-dac_read_search",
            "--bounding-set=-dac_override,-dac_read_search"};
  for (const auto& arg : {binary, std::string("--bundle"), bundlePath, std::string("--sandbox"), sandbox,
                          std::string("--calls"), callsPath})
    args.push_back(arg);
  // The pointers lead into the strings of `args`, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, args.front().c_str(), &actions, nullptr, argv.data(), environ);
  // The parent's write end is closed next. While it stayed open, the read loop below would wait
  // forever for the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // posix_spawn returns its error number instead of setting errno. The exit code is still -1 here,
  // so faultOfRun reports "exit status -1" followed by this message.
  if (spawned != 0) {
    ::close(out[0]);
    run.errors = "cannot start " + args.front() + ": " + std::strerror(spawned);
    return run;
  }
  std::string line;
  char block[65536];
  // A block may end in the middle of a line, so `line` carries the unfinished part over to the
  // next read. Zero means that every write end is closed.
  for (ssize_t n; (n = ::read(out[0], block, sizeof block)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (block[i] != '\n') {
        line.push_back(block[i]);
        continue;
      }
      run.lines.push_back(std::move(line));
      // A moved-from string has an unspecified value, so it is emptied before the next line.
      line.clear();
    }
  }
  ::close(out[0]);
  if (!line.empty()) run.lines.push_back(line);
  int status = 0;
  // Waiting only after the output has ended avoids a deadlock with a child blocked on a full pipe.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.errors = readAll(errorsPath);
  return run;
}

std::string faultOfRun(const HostRun& run) {
  std::string fault;
  if (run.signal) fault = "ended by signal " + std::to_string(run.signal) + " (" + strsignal(run.signal) + ")";
  else if (run.exitCode != 0) fault = "exit status " + std::to_string(run.exitCode);
  size_t at = std::string::npos;
  // npos is the largest size_t, so the minimum is the earliest marker found, or npos when there is
  // none.
  for (const char* marker : kReportMarkers) at = std::min(at, run.errors.find(marker));
  if (at != std::string::npos) {
    // From the start of the report's line, its first lines: enough to name the fault and where.
    at = run.errors.rfind('\n', at);
    at = at == std::string::npos ? 0 : at + 1;
    size_t end = at;
    // Each step moves to the next newline, 24 at most. If the text ends sooner, `end` is npos and
    // substr cuts the oversized count to what is left.
    for (int lines = 0; lines < 24 && end != std::string::npos; ++lines) end = run.errors.find('\n', end + 1);
    fault += (fault.empty() ? "" : "; ") + std::string("report on stderr:\n") + run.errors.substr(at, end - at);
  } else if (!fault.empty() && !run.errors.empty()) {
    fault += "; stderr ends: " + run.errors.substr(run.errors.size() > 2000 ? run.errors.size() - 2000 : 0);
  }
  return fault;
}

std::vector<nlohmann::json> runHostJSON(const std::string& sandbox, const std::vector<nlohmann::json>& calls,
                                        const std::string& bundle, bool withoutReadOverride) {
  std::vector<std::string> lines;
  for (const auto& call : calls) lines.push_back(call.dump());
  std::vector<nlohmann::json> out;
  // The loop keeps the temporary HostRun alive through its member. A line that is not JSON stays
  // in the answer as a discarded value instead of throwing.
  for (const auto& line : runHost(sandbox, lines, bundle, withoutReadOverride).lines)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line, nullptr, false));
  return out;
}

nlohmann::json evalLine(const std::string& page, const std::string& script) {
  return {{"page", page}, {"eval", script}};
}

nlohmann::json showEmptyWindowLine(const std::string& opener, const std::string& window) {
  return evalLine(opener, "__vexoBridge.exec('UI', 'NWindow', ['" + window + "', ['', {}]]);"
                          "__vexoBridge.exec('UI', 'show', ['" + window + "', ['none', 0]]);");
}

nlohmann::json consoleLine(const std::string& page, const std::string& text) {
  return {{"page", page}, {"console", text}};
}

// Expects every line to be an object. A console text that is not JSON throws, since this parse
// leaves exceptions on.
std::vector<nlohmann::json> consoleJSONOf(const std::vector<nlohmann::json>& lines, const std::string& page) {
  std::vector<nlohmann::json> out;
  for (const auto& l : lines)
    if (l.value("page", "") == page && l.contains("console"))
      out.push_back(nlohmann::json::parse(l["console"].get<std::string>()));
  return out;
}
