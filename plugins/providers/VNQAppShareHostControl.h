#pragma once
// The host protocol's share-this-app line ({"sharePanel": {...}}): opens the panel as the
// core does, over the key window; docs/host-protocol.md lists the keys. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class HostLineRegistry;

class VNQAppShareHostControl {
 public:
  static HostLineAnswer serve(const nlohmann::json& line);
};

// Registers the providers' host lines; the app calls it at start-up.
void registerProviderHostLines(HostLineRegistry& lines);
