#pragma once
// The core's zip archives: writes a folder's content or a single file into a new archive,
// and unpacks an archive into a folder. Blocking; any thread, each call on its own files.
// Unpacking checks every entry first and refuses an archive that would write outside the
// target (a "..", an absolute name, a symbolic link) before anything is written.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"

inline constexpr const char* VNZipArchiveErrorDomain = "VNZipArchive";

class VNZipArchive {
 public:
  enum ErrorCode : int64_t { CannotOpen = 1, CannotWrite = 2, CannotRead = 3, UnsafeEntry = 4 };

  // A new archive at `zipPath` (which must not exist) holding the folder's files and
  // sub-folders, named relative to the folder. Symbolic links in the folder are left out.
  static std::optional<NSError> createZipFileAtPath(const std::string& zipPath, const std::string& withContentsOfDirectory);
  // A new archive holding the files, each under its own file name.
  static std::optional<NSError> createZipFileAtPath(const std::string& zipPath,
                                                    const std::vector<std::string>& withFilesAtPaths);
  // Unpacks into `destination` (made when missing), replacing existing files.
  static std::optional<NSError> unzipFileAtPath(const std::string& zipPath, const std::string& toDestination);

  // Whether an entry name stays inside the target: relative, no "..", not empty.
  static bool isSafeEntryName(const std::string& name);
};
