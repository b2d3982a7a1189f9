/*
 * Runs file operations through stat calls and std::filesystem in its error_code form, and turns
 * each errno into an NSError. Failures on the source side go through readError and those on the
 * destination side through writeError, so the same errno can give two different codes. Copy and
 * move first check both ends without following links, and a move between file systems is built on
 * copy.
 */
#include "platform/foundation/NSFileManager.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// The description reads "reason: path", while the path and the errno are also kept apart in
// userInfo, the errno as decimal text.
NSError fileError(int64_t code, int errnoValue, const std::string& path) {
  auto error = NSError::make(NSCocoaErrorDomain, code, std::string(std::strerror(errnoValue)) + ": " + path);
  error.userInfo["NSFilePath"] = path;
  error.userInfo["NSUnderlyingError"] = std::to_string(errnoValue);
  return error;
}

// lstat looks at the link itself, so a symbolic link whose target is gone still counts as an item
// that can be copied, moved or removed, or that blocks a destination.
bool existsNoFollow(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}
}  // namespace

NSFileManager& NSFileManager::defaultManager() {
  static NSFileManager manager;
  return manager;
}

NSError NSFileManager::readError(int errnoValue, const std::string& path) {
  switch (errnoValue) {
    case ENOENT:
    // ENOTDIR means that a parent in the path is not a folder, so the item cannot exist either.
    case ENOTDIR: return fileError(NSFileReadNoSuchFileError, errnoValue, path);
    case EACCES:
    case EPERM: return fileError(NSFileReadNoPermissionError, errnoValue, path);
    case EFBIG:
    case EOVERFLOW: return fileError(NSFileReadTooLargeError, errnoValue, path);
    default: return fileError(NSFileReadUnknownError, errnoValue, path);
  }
}

// A missing item gives 4 here but 260 in readError, and a refused permission 513 instead of 257,
// so callers must choose the function by the operation that failed.
NSError NSFileManager::writeError(int errnoValue, const std::string& path) {
  switch (errnoValue) {
    case ENOENT:
    case ENOTDIR: return fileError(NSFileNoSuchFileError, errnoValue, path);
    case EACCES:
    case EPERM:
    case EROFS: return fileError(NSFileWriteNoPermissionError, errnoValue, path);
    case ENOSPC:
    case EDQUOT: return fileError(NSFileWriteOutOfSpaceError, errnoValue, path);
    case EEXIST:
    case ENOTEMPTY: return fileError(NSFileWriteFileExistsError, errnoValue, path);
    default: return fileError(NSFileWriteUnknownError, errnoValue, path);
  }
}

bool NSFileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const {
  struct stat st;
  // stat follows links, so a link without a target does not exist here. On false, isDirectory is
  // left untouched.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  return true;
}

Result<NSFileAttributes> NSFileManager::attributesOfItemAtPath(const std::string& path) const {
  struct stat st;
  if (path.empty()) return readError(ENOENT, path);
  if (::stat(path.c_str(), &st) != 0) return readError(errno, path);
  NSFileAttributes attributes;
  attributes.isDirectory = S_ISDIR(st.st_mode);
  attributes.size = static_cast<uint64_t>(st.st_size);
  // Joins seconds and nanoseconds: 10 s and 500000000 ns give 10.5.
  attributes.modificationDate = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
  return attributes;
}

Result<std::vector<std::string>> NSFileManager::contentsOfDirectoryAtPath(const std::string& path) const {
  std::error_code ec;
  std::vector<std::string> names;
  fs::directory_iterator it(path, ec), end;
  if (ec) return readError(ec.value(), path);
  for (; it != end; it.increment(ec)) {
    if (ec) return readError(ec.value(), path);
    names.push_back(it->path().filename().string());
  }
  return names;
}

std::optional<NSError> NSFileManager::createDirectoryAtPath(const std::string& path,
                                                            bool withIntermediateDirectories) const {
  std::error_code ec;
  if (withIntermediateDirectories) {
    // A folder that already exists is no error in this mode, so the call can be repeated.
    fs::create_directories(path, ec);
  } else if (!fs::create_directory(path, ec) && !ec) {
    // create_directory returns false without an error when the folder is already there; without
    // intermediate directories that is reported as 516.
    return writeError(EEXIST, path);
  }
  if (ec) return writeError(ec.value(), path);
  bool isDirectory = false;
  // Confirms that a folder really stands at the path, whatever the library call reported.
  if (!fileExistsAtPath(path, &isDirectory) || !isDirectory) return writeError(EEXIST, path);
  return std::nullopt;
}

bool NSFileManager::createFileAtPath(const std::string& path, const std::vector<uint8_t>& contents) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = contents.empty() || std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
  // fclose comes first so that the file is closed even after a short write. It also flushes
  // buffered bytes, so its failure means the content did not all arrive.
  return (std::fclose(f) == 0) && ok;
}

std::optional<NSError> NSFileManager::copyItemAtPath(const std::string& src, const std::string& toPath) const {
  if (!existsNoFollow(src)) return readError(ENOENT, src);
  if (existsNoFollow(toPath)) return writeError(EEXIST, toPath);
  std::error_code ec;
  // Links inside the tree are copied as links, not as the files they point to.
  fs::copy(src, toPath, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (!ec) return std::nullopt;
  // Saved first, because remove_all below overwrites ec.
  const int failure = ec.value();
  fs::remove_all(toPath, ec);  // no half copy left behind
  return writeError(failure, toPath);
}

std::optional<NSError> NSFileManager::moveItemAtPath(const std::string& src, const std::string& toPath) const {
  if (!existsNoFollow(src)) return readError(ENOENT, src);
  // rename would silently replace an existing file, so the destination is checked beforehand.
  if (existsNoFollow(toPath)) return writeError(EEXIST, toPath);
  std::error_code ec;
  fs::rename(src, toPath, ec);
  if (!ec) return std::nullopt;
  // EXDEV means the two paths are on different file systems, where rename cannot work; other
  // failures end the move here.
  if (ec.value() != EXDEV) return writeError(ec.value(), toPath);
  // Across file systems: copy, then remove the source only once the copy is whole.
  if (auto error = copyItemAtPath(src, toPath)) return error;
  fs::remove_all(src, ec);
  return std::nullopt;
}

std::optional<NSError> NSFileManager::removeItemAtPath(const std::string& path) const {
  // remove_all treats a missing path as success, so absence has to be found beforehand to be
  // reported.
  if (path.empty() || !existsNoFollow(path)) return fileError(NSFileNoSuchFileError, ENOENT, path);
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return writeError(ec.value(), path);
  return std::nullopt;
}
