#include "platform/device/ShareSheetHostControl.h"

#include <nlohmann/json.hpp>

#include "platform/device/ShareSheets.h"

namespace {
constexpr const char* kShareSheetUsage = "\"shareSheet\" takes an object of \"complete\" (true: shared, false: cancelled) and \"log\" (true)";
}  // namespace

HostLineAnswer ShareSheetHostControl::serve(const nlohmann::json& line) {
  const auto& s = line["shareSheet"];
  if (!s.is_object() || (s.contains("complete") && !s["complete"].is_boolean()) ||
      (s.contains("log") && !s["log"].is_boolean()))
    return {kShareSheetUsage, std::nullopt};
  auto& sheets = ShareSheets::current();
  if (s.contains("complete") && !sheets.answer(s["complete"].get<bool>()))
    return {"no share sheet is on screen", std::nullopt};
  if (!s.value("log", false)) return {};
  nlohmann::ordered_json offers = nlohmann::ordered_json::array();
  for (const auto& offer : sheets.offers()) offers.push_back({{"items", offer.items}, {"popover", offer.popover}});
  nlohmann::ordered_json out;
  out["shareSheet"] = {{"offers", std::move(offers)}};
  return {std::nullopt, std::move(out)};
}
