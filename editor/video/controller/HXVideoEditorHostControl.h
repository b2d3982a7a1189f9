#pragma once
// The host protocol's video-editor harness line (docs/host-protocol.md): {"videoEditor":
// {"video": PATH, ...}} presents the editor as a caller would, inside a full-screen
// navigation controller over the app's window, on a video file with a tool set, attributes
// and optionally the last result to reopen. The host's delegate prints each report as a line
// and dismisses the editor on a finish or a cancel. No page reaches it. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class HostLineRegistry;

class HXVideoEditorHostControl {
 public:
  // A bad line changes nothing and answers its error.
  static HostLineAnswer serve(const nlohmann::json& line);
};

// Adds the "videoEditor" line.
void registerVideoEditorHostLines(HostLineRegistry& lines);
