#pragma once
// The file manager: existence, attributes, folders, listing, copy, move and removal, with
// failures as NSError of NSCocoaErrorDomain carrying the platform's file error codes.
// Stateless; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"

inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";
// The platform's file error codes.
inline constexpr int64_t NSFileNoSuchFileError = 4;
inline constexpr int64_t NSFileReadUnknownError = 256;
inline constexpr int64_t NSFileReadNoPermissionError = 257;
inline constexpr int64_t NSFileReadNoSuchFileError = 260;
inline constexpr int64_t NSFileReadTooLargeError = 263;
inline constexpr int64_t NSFileWriteUnknownError = 512;
inline constexpr int64_t NSFileWriteNoPermissionError = 513;
inline constexpr int64_t NSFileWriteFileExistsError = 516;
inline constexpr int64_t NSFileWriteOutOfSpaceError = 640;

struct NSFileAttributes {
  bool isDirectory = false;
  uint64_t size = 0;
  double modificationDate = 0;  // seconds since 1970
};

class NSFileManager {
 public:
  static NSFileManager& defaultManager();

  bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;
  Result<NSFileAttributes> attributesOfItemAtPath(const std::string& path) const;
  // Names in the folder, in the file system's order, not recursive.
  Result<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path) const;
  std::optional<NSError> createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories) const;
  // An empty or given file; replaces an existing one. False when it cannot be made.
  bool createFileAtPath(const std::string& path, const std::vector<uint8_t>& contents = {}) const;
  // Copies a file or a folder with its content; the destination must not exist.
  std::optional<NSError> copyItemAtPath(const std::string& src, const std::string& toPath) const;
  // Moves (renames, or copies and removes across file systems); the destination must not exist.
  std::optional<NSError> moveItemAtPath(const std::string& src, const std::string& toPath) const;
  // Removes a file or a folder with its content.
  std::optional<NSError> removeItemAtPath(const std::string& path) const;

  // The error of a failed reading or writing operation from its errno.
  static NSError readError(int errnoValue, const std::string& path);
  static NSError writeError(int errnoValue, const std::string& path);
};
