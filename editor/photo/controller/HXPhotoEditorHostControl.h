#pragma once
// The host protocol's photo-editor line (docs/host-protocol.md): {"photoEditor": {"image":
// PATH, ...}} opens the editor on the picture inside a full-screen navigation controller over
// the app's window, as the picker and camera open it; with "crop" it is the fixed-size crop,
// its option, picture and three callbacks left in VNQMImageManager first. The host stands in
// for the opener: it records what the editor and the callbacks report ({"log": true} prints
// it), writes the pictures it is handed, and dismisses the editor at the end. Main thread
// only (the crop callbacks' records may come from any thread).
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
