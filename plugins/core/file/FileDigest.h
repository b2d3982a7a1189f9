#pragma once
// Digests of files, streamed in large blocks so a file is never held in memory. Pure
// functions; any thread (they block on the file: call them from a global queue).
#include <optional>
#include <string>

class FileDigest {
 public:
  // Lowercase hexadecimal (32 characters); nullopt when the file cannot be opened or read.
  static std::optional<std::string> fileMD5HashWithPath(const std::string& path);
  // Lowercase hexadecimal (40 characters); nullopt when the file cannot be opened or read.
  static std::optional<std::string> fileSha1HashWithPath(const std::string& path);
};
