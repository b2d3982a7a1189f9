#pragma once
// The host protocol's photo-editor line (docs/host-protocol.md): {"photoEditor": {"image":
// PATH, ...}} opens the editor on the picture inside a full-screen navigation controller over
// the app's window, as the picker and camera open it; the host's delegate records what the
// editor reports ({"log": true} prints it) and dismisses the editor on a cancel. Main thread
// only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class HostLineRegistry;

class HXPhotoEditorHostControl {
 public:
  // A bad line changes nothing and answers its error.
  static HostLineAnswer serve(const nlohmann::json& line);
};

// Adds the "photoEditor" line.
void registerPhotoEditorHostLines(HostLineRegistry& lines);
