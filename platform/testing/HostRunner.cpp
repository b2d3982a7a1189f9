#include "platform/testing/HostRunner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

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
  auto merged = nlohmann::json::parse(readFileBytes(bundle + "/settings.json").value_or(std::vector<uint8_t>{}), nullptr,
                                      false);
  if (!merged.is_object()) merged = nlohmann::json::object();
  merged.merge_patch(settings);
  writeFileAtomically(bundle + "/settings.json", merged.dump(2));
  return bundle;
}

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

HostRun runHost(const std::string& sandbox, const std::vector<std::string>& calls, const std::string& bundle,
                bool withoutReadOverride) {
  TempDir dir;
  const std::string callsPath = dir.file("calls.jsonl");
  {
    std::ofstream out(callsPath);
    for (const auto& line : calls) out << line << '\n';
  }
  // Root's override leaves the app's bounding and inheritable sets, so the app never has it.
  const std::string launcher =
      withoutReadOverride && ::geteuid() == 0
          ? "setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search "
          : "";
  const std::string command = launcher + shellQuoted(VEXO_APP_BINARY) + " --bundle " +
                              shellQuoted(bundle.empty() ? sampleBundlePath() : bundle) + " --sandbox " +
                              shellQuoted(sandbox) + " --calls " + shellQuoted(callsPath) + " 2>/dev/null";
  HostRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c == '\n') {
      run.lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!line.empty()) run.lines.push_back(line);
  int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<nlohmann::json> runHostJSON(const std::string& sandbox, const std::vector<nlohmann::json>& calls,
                                        const std::string& bundle, bool withoutReadOverride) {
  std::vector<std::string> lines;
  for (const auto& call : calls) lines.push_back(call.dump());
  std::vector<nlohmann::json> out;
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

std::vector<nlohmann::json> consoleJSONOf(const std::vector<nlohmann::json>& lines, const std::string& page) {
  std::vector<nlohmann::json> out;
  for (const auto& l : lines)
    if (l.value("page", "") == page && l.contains("console"))
      out.push_back(nlohmann::json::parse(l["console"].get<std::string>()));
  return out;
}
