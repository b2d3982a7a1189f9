#pragma once
// Where an app lives: its id and its folders in the bundle and the sandbox.
#include <string>

struct QLRCoreAppInfo {
  std::string appID;
  std::string name;
  std::string wwwPath;       // the bundle's www folder (read only)
  std::string dataPath;      // Library/apps/<id>/data
  std::string documentPath;  // Library/apps/<id>/doc
  std::string logPath;       // Library/apps/<id>/log
};
