#pragma once
// Runs the app binary (build/bin/vexo-app) on a list of host-protocol lines, as the demo
// does, and answers the lines it printed, what it wrote on standard error and how it ended.
// For host tests of any folder.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct HostRun {
  std::vector<std::string> lines;  // printed on standard output
  std::string errors;              // written on standard error
  int exitCode = -1;               // the exit status; -1 when a signal ended the run
  int signal = 0;                  // the signal that ended the run, else 0
};

// Empty when the run exited with status 0 and wrote no sanitizer report; else what went
// wrong: the status or signal, and the report's first lines.
std::string faultOfRun(const HostRun& run);

// `bundle` empty: the sample app. `withoutReadOverride`: run as root, the app cannot read past a
// file's mode either (SpecialFiles::hostCanRunWithoutReadOverride says whether it can be done).
HostRun runHost(const std::string& sandbox, const std::vector<std::string>& calls, const std::string& bundle = {},
                bool withoutReadOverride = false);
// The same with lines as JSON values, answering the printed lines parsed (blank lines skipped).
std::vector<nlohmann::json> runHostJSON(const std::string& sandbox, const std::vector<nlohmann::json>& calls,
                                        const std::string& bundle = {}, bool withoutReadOverride = false);
// The line that runs script in a page, and the line the host prints for a page's console.log.
nlohmann::json evalLine(const std::string& page, const std::string& script);
nlohmann::json consoleLine(const std::string& page, const std::string& text);
// What `page` logged, each console text parsed as JSON, in the order printed.
std::vector<nlohmann::json> consoleJSONOf(const std::vector<nlohmann::json>& lines, const std::string& page);
// The line by which `opener` opens an empty window page `window` and shows it at once: views a
// page places are on screen (in snapshots, under taps) only on a shown window's page.
nlohmann::json showEmptyWindowLine(const std::string& opener, const std::string& window);
std::string sampleBundlePath();
// A copy of the sample bundle made in `folder`, with `settings` merged into its settings.json
// (say {"limits": {...}}); answers the copy's path.
std::string sampleBundleWithSettings(const std::string& folder, const nlohmann::json& settings);
std::string shellQuoted(const std::string& text);
