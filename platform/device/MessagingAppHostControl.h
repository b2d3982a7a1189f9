#pragma once
// The host protocol's messaging-app line ({"messagingApp": {...}}): what the simulated
// messaging app is and does, and its log of requests; docs/host-protocol.md lists the keys.
// The host hands lines here; other lines are left alone. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class MessagingAppHostControl {
 public:
  static bool handles(const nlohmann::json& line);
  // A bad line changes nothing and answers its error; "log" answers the requests line.
  static HostLineAnswer serve(const nlohmann::json& line);
};
