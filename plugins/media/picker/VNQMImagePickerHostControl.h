#pragma once
// The host protocol's album-picker line (docs/host-protocol.md): {"photoPicker": {"open":
// {SETTINGS}}} presents the album picker with settings no page option reaches (a minimum
// count, the camera cell, GIFs, assets only) over the app's window; the host's delegate
// records what the picker reports ({"log": true} prints it). Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class HostLineRegistry;

class VNQMImagePickerHostControl {
 public:
  // A bad line changes nothing and answers its error.
  static HostLineAnswer serve(const nlohmann::json& line);
};

// Adds the "photoPicker" line.
void registerPhotoPickerHostLines(HostLineRegistry& lines);
