/*
 * Builds the host line that runs a test's page script with the show helper placed in front, and
 * picks one page's printed text out of the host's output.
 */
#include "plugins/providers/ProviderTestPage.h"

#include "platform/testing/HostRunner.h"

nlohmann::json page(const std::string& script, const std::string& p) {
  return evalLine(p, "var show = function (tag) { return __vexoBridge.callbackId(function (r) {"
                     " console.log(tag + ' ' + r.status + ' ' + JSON.stringify(r.message)); }); };" +
                         script);
}

std::vector<std::string> console(const std::vector<nlohmann::json>& out, const std::string& p) {
  std::vector<std::string> lines;
  // value() throws on JSON that is not an object, so `out` must hold objects; lines without a
  // "page" compare as empty text.
  for (const auto& line : out)
    if (line.value("page", "") == p && line.contains("console")) lines.push_back(line["console"]);
  return lines;
}
