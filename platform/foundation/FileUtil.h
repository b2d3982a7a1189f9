#pragma once
// The one reader of files, and atomic whole-file writes (write aside, then rename). Any
// thread; nothing here throws.
//
// Reading opens without waiting on a fifo and takes only regular files: a folder, a fifo, a
// device or a socket is refused, as is a file the app may not read. Refusals come back as
// NSError of NSCocoaErrorDomain (NSFileManager's read codes), whose description names the
// path and the reason.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"

// An open regular file: `accessMode` is open(2)'s O_RDONLY, O_WRONLY or O_RDWR. The answer is
// a descriptor in blocking mode (close-on-exec) that the caller closes. The kind is taken
// from the opened descriptor, so a file swapped after a check is still refused.
Result<int> openRegularFile(const std::string& path, int accessMode);
// The whole of a regular file; one larger than `maxBytes` is refused (NSFileReadTooLargeError)
// and never read past the limit.
Result<std::vector<uint8_t>> readFileContents(const std::string& path, uint64_t maxBytes = UINT64_MAX);
// readFileContents without the reason: nullopt for any refusal.
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path);
// For files handed by name to a library that opens them itself (FFmpeg, libvips, libzip):
// what openRegularFile would refuse, or nullopt when the file can be read now.
std::optional<NSError> readableFileError(const std::string& path);

// Writes to a temporary file beside `path` and renames it over; a reader sees the old or the
// new content, never a part. Creates missing parent folders. `ownerOnly`: only the app's
// user may read or write the file (mode 0600) from the moment it exists.
bool writeFileAtomically(const std::string& path, const void* data, size_t size, bool ownerOnly = false);
inline bool writeFileAtomically(const std::string& path, const std::string& text) {
  return writeFileAtomically(path, text.data(), text.size());
}
