#pragma once
// One item of a container's metadata: its own key, the platform's common key and its text.
#include <string>

struct AVMetadataItem {
  std::string key;        // the container's own key
  std::string commonKey;  // "title", "artist", ...; empty when the key has no common meaning
  std::string stringValue;
};
