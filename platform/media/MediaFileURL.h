#pragma once
// The file an output or resource URL names, for the writers, the exporter and photo
// library requests.
#include <string>

// The path behind "file://", kept as written; any other text is taken as a path already.
inline std::string pathOfFileURL(const std::string& url) {
  return url.rfind("file://", 0) == 0 ? url.substr(7) : url;
}
