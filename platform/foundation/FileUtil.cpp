/*
 * Opens, reads and replaces whole files, turning failures into return values. Both
 * readFileContents and readableFileError go through openRegularFile, so they refuse the same kinds
 * of file; readFileBytes only drops the reason. A descriptor belongs to the function that holds it
 * until it is returned, so the failure paths close it. Writing shares none of this: it fills a
 * temporary file and renames it.
 */
#include "platform/foundation/FileUtil.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/NSFileManager.h"

namespace {
// 64 MiB, the most reserved up front; for a larger file the vector grows as it is read.
constexpr uint64_t kReserveBytes = uint64_t{64} << 20;

NSError refusal(int errnoValue, const std::string& path, const char* reason = nullptr) {
  NSError error = NSFileManager::readError(errnoValue, path);
  if (reason) error.userInfo["NSLocalizedDescription"] = std::string(reason) + ": " + path;
  return error;
}
}  // namespace

Result<int> openRegularFile(const std::string& path, int accessMode) {
  if (path.empty()) return refusal(ENOENT, path);
  // Without O_NONBLOCK, opening a fifo waits for its other end, and a device may act on it.
  const int fd = ::open(path.c_str(), (accessMode & O_ACCMODE) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refusal(errno, path);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // Saved first, since close may change errno.
    const int failure = errno;
    ::close(fd);
    return refusal(failure, path);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? refusal(EISDIR, path) : refusal(EINVAL, path, "Not a regular file");
  }
  // O_NONBLOCK was needed only for the open itself; it is cleared here and the other flags are
  // kept.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int failure = errno;
    ::close(fd);
    return refusal(failure, path);
  }
  return fd;
}

Result<std::vector<uint8_t>> readFileContents(const std::string& path, uint64_t maxBytes) {
  auto opened = openRegularFile(path, O_RDONLY);
  if (!opened) return opened.error();
  const int fd = opened.value();
  struct stat st;
  // A failed fstat or a missing size counts as 0, which only skips the early refusal; the loop
  // below still keeps the limit.
  const uint64_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (size > maxBytes) {
    ::close(fd);
    return refusal(EFBIG, path);
  }
  std::vector<uint8_t> bytes;
  try {
    // The size told is a hint: no single allocation is made for a huge one.
    bytes.reserve(static_cast<size_t>(std::min<uint64_t>(size, kReserveBytes)));
    // Read to the end, not to the size: a file may grow, and some (in /proc) tell no size.
    uint8_t buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int failure = errno;
        ::close(fd);
        return refusal(failure, path);
      }
      if (n == 0) break;
      // bytes never exceeds maxBytes, so the subtraction cannot wrap: with limit 10 and 8 bytes
      // held, a read of 3 is more than the 2 left and is refused.
      if (static_cast<uint64_t>(n) > maxBytes - bytes.size()) {
        ::close(fd);
        return refusal(EFBIG, path);
      }
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
  } catch (const std::exception&) {  // out of memory
    ::close(fd);
    return refusal(ENOMEM, path);
  }
  ::close(fd);
  return bytes;
}

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path) {
  auto contents = readFileContents(path);
  if (!contents) return std::nullopt;
  return std::move(contents).value();
}

std::optional<NSError> readableFileError(const std::string& path) {
  auto opened = openRegularFile(path, O_RDONLY);
  if (!opened) return opened.error();
  ::close(opened.value());
  return std::nullopt;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size, bool ownerOnly) {
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  // An error here is not looked at: a folder still missing makes the open below fail.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // Process id and counter keep the names of concurrent writers apart, and O_EXCL fails rather
  // than reuse a file already there.
  std::string temp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
  if (fd < 0) return false;
  FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    std::remove(temp.c_str());
    return false;
  }
  bool ok = std::fwrite(data, 1, size, f) == size;
  // Each call stands left of &&, so fclose runs even after a failure. All three come before the
  // rename, so an error they report leaves the old file in place.
  ok = (std::fflush(f) == 0) && ok;
  ok = (::fsync(::fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}
