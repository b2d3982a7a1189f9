#pragma once
// The core's zip archives: writes a folder's content or a single file into a new archive,
// and unpacks an archive into a folder. Blocking; any thread, each call on its own files.
// Files are deflated at level 6. Unpacking checks every entry first and refuses an archive
// that would write outside the target (a "..", an absolute name, a symbolic link) or unpack
// to more than allowed before anything is written; a failed unpacking leaves nothing of
// itself behind.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"

inline constexpr const char* VNZipArchiveErrorDomain = "VNZipArchive";

class VNZipArchive {
 public:
  enum ErrorCode : int64_t { CannotOpen = 1, CannotWrite = 2, CannotRead = 3, UnsafeEntry = 4, TooLarge = 5 };

  // A new archive at `zipPath` (which must not exist) holding the folder's files and
  // sub-folders, named relative to the folder. Symbolic links in the folder are left out.
  static std::optional<NSError> createZipFileAtPath(const std::string& zipPath, const std::string& withContentsOfDirectory);
  // A new archive holding the files, each under its own file name.
  static std::optional<NSError> createZipFileAtPath(const std::string& zipPath,
                                                    const std::vector<std::string>& withFilesAtPaths);
  // Unpacks into `destination` (made when missing), replacing existing files. Refuses an
  // archive whose entries declare more than ResourceLimits' unzipBytes, or more than the disk
  // has free, and stops at an entry that unpacks to more than it declares. Existing files
  // are replaced only once every entry has unpacked.
  static std::optional<NSError> unzipFileAtPath(const std::string& zipPath, const std::string& toDestination);

  // Whether an entry name stays inside the target: relative, no "..", not empty.
  static bool isSafeEntryName(const std::string& name);
};
