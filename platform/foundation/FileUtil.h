#pragma once
// Whole-file reads and atomic whole-file writes (write aside, then rename), any thread.
// Neither throws: a folder, or a file that cannot be read, reads as nullopt.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path);
// Writes to a temporary file beside `path` and renames it over; a reader sees the old or the
// new content, never a part. Creates missing parent folders. `ownerOnly`: only the app's
// user may read or write the file (mode 0600) from the moment it exists.
bool writeFileAtomically(const std::string& path, const void* data, size_t size, bool ownerOnly = false);
inline bool writeFileAtomically(const std::string& path, const std::string& text) {
  return writeFileAtomically(path, text.data(), text.size());
}
