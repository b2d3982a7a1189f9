#pragma once
// The MIME table: the type of a file from its name's extension (case-insensitive), as the
// platform's type registry answers it. Pure functions; any thread.
#include <optional>
#include <string>

class NSMIMEType {
 public:
  // "png" or ".png" -> "image/png"; nullopt for an unknown or missing extension.
  static std::optional<std::string> typeForExtension(const std::string& extension);
  // The type of the last path component's extension.
  static std::optional<std::string> typeForPath(const std::string& path);
};
