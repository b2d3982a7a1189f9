#pragma once
// One entry of the app window's navigation menu: its text, icon (a sandbox path, or a
// resource of the core's bundle) and check mark. A plain record; main thread only.
#include <memory>
#include <string>

#include "platform/runtime/NSObject.h"

// The icon a checked entry without one of its own shows.
inline constexpr const char* VNQANavMenuCheckedIcon = "QueloraApi.bundle/selected_barbutton";

class VNQANavMenuItem : public NSObject {
 public:
  std::string title;
  std::string iconPath;
  bool checked = false;
};
