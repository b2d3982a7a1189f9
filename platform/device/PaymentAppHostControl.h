#pragma once
// The host protocol's payment-app line ({"paymentApp": {...}}): how the simulated payment
// app answers, and its log of orders; docs/host-protocol.md lists the keys.
// registerDeviceHostLines hands the host's "paymentApp" lines here. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class PaymentAppHostControl {
 public:
  // A bad line changes nothing and answers its error; "log" answers the orders line.
  static HostLineAnswer serve(const nlohmann::json& line);
};
