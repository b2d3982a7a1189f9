/*
 * Checks the messaging-app line in full, then applies it in a fixed order: settings, answers,
 * release, launch, log. The flags come first so that one line can install the app and launch from
 * it. The log lists requests only; release and launch just queue work on the main queue and add
 * nothing to it here.
 */
#include "platform/device/MessagingAppHostControl.h"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/device/HostLineFlags.h"
#include "platform/device/MessagingApp.h"

namespace {
constexpr const char* kMessagingUsage =
    "\"messagingApp\" takes an object of \"installed\", \"supportsApi\", \"takesRequests\" (true or false), "
    "\"answers\" ({KIND: {FIELD: VALUE, \"via\", \"hold\"}}), \"release\" (true), \"launch\" ({\"messageExt\": TEXT}) "
    "and \"log\" (true)";

// Rejects the table on its first bad entry. Field values must be single values, since they end up
// as texts in the answer; null is allowed because it removes a default field.
bool isAnswerTable(const nlohmann::json& answers) {
  if (!answers.is_object()) return false;
  for (const auto& [kind, answer] : answers.items()) {
    if (!answer.is_object()) return false;
    for (const auto& [key, value] : answer.items()) {
      if (key == "via" && !(value == "url" || value == "universalLink" || value == "none")) return false;
      if (key == "hold" && !value.is_boolean()) return false;
      if (!value.is_string() && !value.is_number() && !value.is_null() && !value.is_boolean()) return false;
    }
  }
  return true;
}
}  // namespace

HostLineAnswer MessagingAppHostControl::serve(const nlohmann::json& line) {
  const auto& m = line["messagingApp"];
  if (!m.is_object() || !isOptionalFlag(m, "installed") || !isOptionalFlag(m, "supportsApi") ||
      !isOptionalFlag(m, "takesRequests") || !isOptionalFlag(m, "release") || !isOptionalFlag(m, "log") ||
      (m.contains("answers") && !isAnswerTable(m["answers"])))
    return {kMessagingUsage, std::nullopt};
  // An optional, so that an empty message still launches while a missing "launch" does not.
  std::optional<std::string> launchMessage;
  if (m.contains("launch")) {
    const auto& launch = m["launch"];
    if (!launch.is_object() || !launch.contains("messageExt") || !launch["messageExt"].is_string())
      return {kMessagingUsage, std::nullopt};
    launchMessage = launch["messageExt"].get<std::string>();
  }

  auto& app = MessagingApp::current();
  if (m.contains("installed")) app.setInstalled(m["installed"]);
  if (m.contains("supportsApi")) app.setSupportsApi(m["supportsApi"]);
  if (m.contains("takesRequests")) app.setTakesRequests(m["takesRequests"]);
  // A kind named here gets its whole script replaced; kinds not named keep theirs.
  if (m.contains("answers"))
    for (const auto& [kind, answer] : m["answers"].items()) app.setAnswer(kind, answer);
  if (m.value("release", false)) app.release();
  if (launchMessage && !app.launchApp(*launchMessage))
    return {"the messaging app cannot open the app: it is not installed or no app registered with it", std::nullopt};
  if (!m.value("log", false)) return {};
  // Made as an array explicitly, so an empty log prints `[]`; a default-constructed value would
  // print null.
  nlohmann::ordered_json requests = nlohmann::ordered_json::array();
  for (const auto& request : app.requests()) requests.push_back(nlohmann::ordered_json(request.toJSON()));
  nlohmann::ordered_json out;
  out["messagingApp"] = {{"requests", std::move(requests)}};
  return {std::nullopt, std::move(out)};
}
