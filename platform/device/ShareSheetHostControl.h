#pragma once
// The host protocol's share-sheet line ({"shareSheet": {...}}): the user shares or cancels
// on the system share sheet, and the sheets offered so far; docs/host-protocol.md lists the
// keys. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class ShareSheetHostControl {
 public:
  static HostLineAnswer serve(const nlohmann::json& line);
};
