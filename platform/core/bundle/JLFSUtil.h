#pragma once
// Sizes of folders: the total size of the files in a folder, with the folders and files
// counted, one level or the whole tree. Pure file-system reads; any thread.
#include <cstdint>
#include <string>

class JLFSUtil {
 public:
  // Bytes of the files in `path` (its direct entries, or every level when `deep`); counts
  // the folders and files met. A file answers its own size and counts nothing. Symbolic
  // links are counted as files of their own size and never followed. 0 for a missing path.
  static uint64_t folderSizeAtPath(const std::string& path, bool deep, int64_t* dirCount, int64_t* fileCount);
};
