#include "platform/core/media/VNZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/core/media/VNZipAheadDeflater.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ResourceLimits.h"

namespace fs = std::filesystem;

namespace {
// zlib's default level, as zip tools use: libzip's own default is the slower 9.
constexpr zip_uint32_t kDeflateLevel = 6;

NSError zipError(int64_t code, const std::string& text) { return NSError::make(VNZipArchiveErrorDomain, code, text); }

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

std::string libzipText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// An archive with no entries is just its end record; libzip writes no file for it.
std::optional<NSError> writeEmptyArchive(const std::string& zipPath) {
  static const unsigned char endRecord[22] = {0x50, 0x4b, 0x05, 0x06};
  int fd = ::open(zipPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return zipError(VNZipArchive::CannotOpen, "cannot create " + zipPath);
  const bool ok = ::write(fd, endRecord, sizeof endRecord) == static_cast<ssize_t>(sizeof endRecord);
  ::close(fd);
  if (ok) return std::nullopt;
  ::unlink(zipPath.c_str());
  return zipError(VNZipArchive::CannotWrite, "cannot write " + zipPath);
}

struct Entry {
  std::string name;  // inside the archive
  std::string path;  // on disk; empty for a folder
};

std::optional<NSError> writeArchive(const std::string& zipPath, const std::vector<Entry>& entries) {
  if (entries.empty()) return writeEmptyArchive(zipPath);
  // Made before the archive, so it outlives the sources libzip frees with the archive.
  VNZipAheadDeflater ahead(kDeflateLevel);
  int code = 0;
  Archive archive(zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_EXCL, &code));
  if (!archive) return zipError(VNZipArchive::CannotOpen, "cannot create " + zipPath + ": " + libzipText(code));
  for (const auto& entry : entries) {
    if (entry.path.empty()) {
      if (zip_dir_add(archive.get(), entry.name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
        return zipError(VNZipArchive::CannotWrite, zip_strerror(archive.get()));
      continue;
    }
    // Deflated ahead on the pool; large files are read and deflated by libzip as it writes.
    zip_source_t* source = ahead.sourceFor(archive.get(), entry.path);
    const bool deflated = source != nullptr;
    if (!deflated) {
      // Opened by the one reader, so a fifo or device put in the file's place is refused.
      auto opened = openRegularFile(entry.path, O_RDONLY);
      if (!opened) return zipError(VNZipArchive::CannotRead, "cannot read " + opened.error().localizedDescription());
      FILE* file = ::fdopen(opened.value(), "rb");
      if (!file) ::close(opened.value());
      source = file ? zip_source_filep(archive.get(), file, 0, -1) : nullptr;
      if (!source && file) std::fclose(file);
    }
    if (!source) return zipError(VNZipArchive::CannotRead, "cannot read " + entry.path);
    const zip_int64_t index = zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(source);
      return zipError(VNZipArchive::CannotWrite, zip_strerror(archive.get()));
    }
    if (!deflated && zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel) < 0)
      return zipError(VNZipArchive::CannotWrite, zip_strerror(archive.get()));
  }
  // libzip writes aside and renames on close, so a failed close leaves no partial archive.
  if (zip_close(archive.get()) < 0) return zipError(VNZipArchive::CannotWrite, zip_strerror(archive.get()));
  archive.release();
  return std::nullopt;
}

bool isSymlinkEntry(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) < 0) return false;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// What one unpacking has made so far, taken back when it fails: unpacked files wait beside
// their places and are renamed over them only once every entry has unpacked.
struct Unpacking {
  std::vector<std::string> folders;                          // made here, in the order made
  std::vector<std::pair<std::string, std::string>> files;    // (waiting file, its place)

  bool makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) return errno == EEXIST;
    folders.push_back(path);
    return true;
  }
  void undo() {
    for (const auto& file : files) ::unlink(file.first.c_str());
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(it->c_str());
  }
  bool commit() {
    for (const auto& [waiting, place] : files)
      if (::rename(waiting.c_str(), place.c_str()) != 0) return false;
    return true;
  }
};

// Makes the target folder and its missing parents (the caller has checked where it leads).
bool makeTarget(const std::string& target, Unpacking& made) {
  std::string path;
  for (const auto& part : fs::path(target)) {
    if (part == "/") {
      path = "/";
      continue;
    }
    path = path.empty() || path == "/" ? path + part.string() : path + "/" + part.string();
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    if (!made.makeFolder(path)) return false;
  }
  return true;
}

// Makes each folder of `relative` below `root`, refusing any step that is a link or a file,
// so an existing link inside the target cannot lead the write elsewhere.
bool makeFolders(const std::string& root, const std::vector<std::string>& parts, size_t count, Unpacking& made) {
  std::string path = root;
  for (size_t i = 0; i < count; ++i) {
    path += "/" + parts[i];
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    if (!made.makeFolder(path)) return false;
  }
  return true;
}

std::vector<std::string> splitName(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty() && part != ".") parts.push_back(part);
  return parts;
}

// Streams one entry into a file beside its place; stops at more bytes than the entry
// declares, so a lying archive cannot fill the disk.
std::optional<NSError> extractFile(zip_t* archive, zip_uint64_t index, uint64_t declaredSize,
                                   const std::string& target, Unpacking& made) {
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return zipError(VNZipArchive::CannotWrite, "a folder is in the way of " + target);
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file) return zipError(VNZipArchive::CannotRead, zip_strerror(archive));
  std::string temp = target + ".unzip-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    zip_fclose(file);
    return zipError(VNZipArchive::CannotWrite, "cannot write " + target);
  }
  made.files.emplace_back(temp, target);
  ::fchmod(fd, 0644);
  std::vector<char> buffer(1 << 16);
  uint64_t written = 0;
  bool ok = true, tooLong = false;
  for (;;) {
    zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    written += static_cast<uint64_t>(n);
    if (written > declaredSize) {
      ok = false;
      tooLong = true;
      break;
    }
    for (zip_int64_t done = 0; done < n;) {
      ssize_t w = ::write(fd, buffer.data() + done, static_cast<size_t>(n - done));
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ok = zip_fclose(file) == 0 && ok;  // a bad checksum shows at the end
  ok = ::close(fd) == 0 && ok;
  if (tooLong) return zipError(VNZipArchive::TooLarge, "an entry unpacks to more than it declares: " + target);
  if (ok) return std::nullopt;
  return zipError(VNZipArchive::CannotWrite, "cannot unpack " + target);
}

// The bytes free for us on the disk that holds `path` (or its nearest existing parent).
uint64_t freeSpaceAt(const std::string& path) {
  std::error_code ec;
  fs::path existing(path);
  while (!existing.empty() && !fs::exists(existing, ec)) existing = existing.parent_path();
  struct statvfs vfs;
  if (existing.empty() || ::statvfs(existing.c_str(), &vfs) != 0) return 0;
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}
}  // namespace

bool VNZipArchive::isSafeEntryName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  if (name.find('\0') != std::string::npos) return false;
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      if (part == "..") return false;
      part.clear();
    } else {
      part.push_back(name[i]);
    }
  }
  return !splitName(name).empty();
}

std::optional<NSError> VNZipArchive::createZipFileAtPath(const std::string& zipPath,
                                                         const std::string& withContentsOfDirectory) {
  std::error_code ec;
  const fs::path root(withContentsOfDirectory);
  std::vector<Entry> entries;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const auto status = it->symlink_status(ec);
    if (ec) break;
    const std::string name = it->path().lexically_relative(root).generic_string();
    if (fs::is_symlink(status)) continue;
    if (fs::is_directory(status)) entries.push_back({name + "/", {}});
    else if (fs::is_regular_file(status)) entries.push_back({name, it->path().string()});
  }
  if (ec) return zipError(CannotRead, "cannot read " + withContentsOfDirectory + ": " + ec.message());
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return writeArchive(zipPath, entries);
}

std::optional<NSError> VNZipArchive::createZipFileAtPath(const std::string& zipPath,
                                                         const std::vector<std::string>& withFilesAtPaths) {
  std::vector<Entry> entries;
  for (const auto& path : withFilesAtPaths) {
    // A named file that is no regular file is refused before the archive is begun.
    if (auto refused = readableFileError(path)) return zipError(CannotRead, "cannot read " + refused->localizedDescription());
    entries.push_back({fs::path(path).filename().string(), path});
  }
  return writeArchive(zipPath, entries);
}

std::optional<NSError> VNZipArchive::unzipFileAtPath(const std::string& zipPath, const std::string& toDestination) {
  const auto maximumBytes = static_cast<uint64_t>(ResourceLimits::current().unzipBytes);
  // Opened by the one reader: libzip's own open would wait on a fifo.
  auto opened = openRegularFile(zipPath, O_RDONLY);
  if (!opened) return zipError(CannotOpen, "cannot open " + opened.error().localizedDescription());
  int code = 0;
  Archive archive(zip_fdopen(opened.value(), ZIP_RDONLY, &code));
  if (!archive) {
    ::close(opened.value());
    return zipError(CannotOpen, "cannot open " + zipPath + ": " + libzipText(code));
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);

  // Every entry is checked before the first byte is written.
  std::vector<std::string> names;
  std::vector<uint64_t> sizes;
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
    if (!raw) return zipError(CannotRead, zip_strerror(archive.get()));
    std::string name = raw;
    if (!isSafeEntryName(name)) return zipError(UnsafeEntry, "the archive names a place outside the target: " + name);
    if (isSymlinkEntry(archive.get(), index)) return zipError(UnsafeEntry, "the archive holds a symbolic link: " + name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      return zipError(CannotRead, "the archive does not say how large " + name + " is");
    if (st.size > maximumBytes - total) return zipError(TooLarge, "the archive unpacks to more than allowed");
    total += st.size;
    names.push_back(std::move(name));
    sizes.push_back(st.size);
  }
  if (total > freeSpaceAt(toDestination)) return zipError(TooLarge, "the archive does not fit on the disk");

  Unpacking made;
  auto failed = [&made](NSError error) {
    made.undo();
    return error;
  };
  if (!makeTarget(toDestination, made)) return failed(zipError(CannotWrite, "cannot make " + toDestination));
  for (zip_int64_t i = 0; i < count; ++i) {
    const std::string& name = names[static_cast<size_t>(i)];
    const auto parts = splitName(name);
    const bool isFolder = name.back() == '/' || name.back() == '\\';
    if (!makeFolders(toDestination, parts, isFolder ? parts.size() : parts.size() - 1, made))
      return failed(zipError(UnsafeEntry, "something other than a folder is in the way of " + name));
    if (isFolder) continue;
    std::string target = toDestination;
    for (const auto& part : parts) target += "/" + part;
    if (auto error = extractFile(archive.get(), static_cast<zip_uint64_t>(i), sizes[static_cast<size_t>(i)], target, made))
      return failed(*error);
  }
  if (!made.commit()) return failed(zipError(CannotWrite, "cannot put the unpacked files in place"));
  return std::nullopt;
}
