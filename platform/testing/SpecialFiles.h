#pragma once
// For tests of readers of the files pages name: a folder, a fifo and a file without read
// permission, each where a picture or a document was expected. Root reads a file whatever its
// mode, so the unreadable case drops that power: for the calling thread (ThreadWithoutReadOverride),
// or for the app a host test runs (runHost's `withoutReadOverride`).
#include <cstdint>
#include <string>
#include <vector>

enum class SpecialFile { Folder, Fifo, Unreadable };

struct SpecialFiles {
  // The three kinds, for tables of cases.
  static std::vector<SpecialFile> all() { return {SpecialFile::Folder, SpecialFile::Fifo, SpecialFile::Unreadable}; }
  static const char* name(SpecialFile kind);
  // Makes `path` as `kind` (its folder must exist); an unreadable file holds `content`, so only
  // its mode stops a reader.
  static bool make(const std::string& path, SpecialFile kind, const std::vector<uint8_t>& content = {});
  // Whether the app binary can be run without root's override (always true for other users):
  // where not, the unreadable case cannot be shown through the host.
  static bool hostCanRunWithoutReadOverride();

  // Drops root's override from the calling thread's effective capabilities for its scope.
  class ThreadWithoutReadOverride {
   public:
    ThreadWithoutReadOverride();
    ~ThreadWithoutReadOverride();
    ThreadWithoutReadOverride(const ThreadWithoutReadOverride&) = delete;
    ThreadWithoutReadOverride& operator=(const ThreadWithoutReadOverride&) = delete;
    // Whether an unreadable file is now unreadable to this thread.
    bool effective() const { return effective_; }

   private:
    bool dropped_ = false;
    bool effective_ = false;
  };
};
