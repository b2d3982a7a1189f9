#pragma once
// Where an app lives: its id and its folders in the bundle and the sandbox.
#include <cstdint>
#include <string>

// Per-edge safe-area settings of the app (2 refuses that edge).
struct QLRCoreAppSafeArea {
  int64_t top = 0, left = 0, bottom = 0, right = 0;
};

struct QLRCoreAppInfo {
  std::string appID;
  std::string name;
  std::string wwwPath;       // the bundle's www folder (read only)
  std::string dataPath;      // Library/apps/<id>/data
  std::string documentPath;  // Library/apps/<id>/doc
  std::string logPath;       // Library/apps/<id>/log
  QLRCoreAppSafeArea safearea;
};
