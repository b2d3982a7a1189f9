/*
 * Checks a host line's keys and passes them to the shared search service as settings for its next
 * request. The keys can be combined and are handled in turn, delay, then failure, then empty
 * result, each applied before the next is checked.
 */
#include "platform/kits/mapservice/MapServiceSearchHostControl.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/foundation/HostLineRegistry.h"
#include "platform/kits/mapservice/MapServiceSearchService.h"

namespace {
HostLineAnswer fail(std::string text) { return {std::move(text), std::nullopt}; }
}  // namespace

HostLineAnswer MapServiceSearchHostControl::serve(const nlohmann::json& line) {
  const auto& s = line["mapSearch"];
  if (!s.is_object()) return fail("\"mapSearch\" takes an object");
  auto& service = MapServiceSearchService::shared();
  if (s.contains("delay")) {
    const auto& v = s["delay"];
    // The type is tested first because get<double>() throws on a non-number; 0 is accepted.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
      return fail("\"delay\" is a number of seconds, 0 or more");
    service.delayNext(v.get<double>());
  }
  if (s.contains("fail")) {
    const auto& v = s["fail"];
    if (!v.is_number_integer()) return fail("\"fail\" is the service's error code");
    const auto description = s.find("description");
    if (description != s.end() && !description->is_string()) return fail("\"description\" is a text");
    service.failNext(v.get<int64_t>(), description != s.end() ? description->get<std::string>() : std::string());
  }
  if (s.contains("nothing")) {
    // Only the literal true passes; false or 1 is refused.
    if (s["nothing"] != true) return fail("\"nothing\" is true");
    service.findNothingNext();
  }
  return {};
}

void registerMapServiceHostLines(HostLineRegistry& lines) { lines.add("mapSearch", MapServiceSearchHostControl::serve); }
