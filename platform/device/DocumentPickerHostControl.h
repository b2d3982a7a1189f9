#pragma once
// The host protocol's document-picker line (docs/host-protocol.md): {"documentPicker":
// {"files": [paths or file URLs]}} picks them in that order; {"documentPicker": {"cancel":
// true}} cancels. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class DocumentPickerHostControl {
 public:
  // Acts on the line; answers the error of a bad one and prints nothing otherwise.
  static HostLineAnswer serve(const nlohmann::json& line);
};
