#pragma once
// The host protocol's map-search line ({"mapSearch": ...}): what the search service stand-in
// does with the next request it receives: fail with a service code, find nothing, or answer
// that many seconds later on the clock. docs/host-protocol.md lists its keys. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class HostLineRegistry;

class MapServiceSearchHostControl {
 public:
  static HostLineAnswer serve(const nlohmann::json& line);
};

void registerMapServiceHostLines(HostLineRegistry& lines);
