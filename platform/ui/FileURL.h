#pragma once
// The "file://" URL the pickers hand the app for a file they picked or made.
#include <string>

#include "platform/foundation/NSStringEncoding.h"

// `urlOrPath` as a file URL: a path is percent-encoded behind "file://"; a file URL stays.
inline std::string fileURLForPath(const std::string& urlOrPath) {
  if (urlOrPath.rfind("file://", 0) == 0) return urlOrPath;
  return "file://" + NSStringEncoding::stringByAddingPercentEncoding(urlOrPath, "/");
}
