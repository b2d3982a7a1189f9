#pragma once
// An open file: reads, writes, seeks, cuts and synchronises at an offset, as the platform's
// file handle does. One owner, one thread at a time; the file closes with the handle.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSFileHandle {
 public:
  // Null when the file does not exist, cannot be opened or is not a regular file (a folder,
  // a fifo, a device: openRegularFile's rule); no handle ever creates a file.
  static std::unique_ptr<NSFileHandle> fileHandleForReadingAtPath(const std::string& path);
  static std::unique_ptr<NSFileHandle> fileHandleForWritingAtPath(const std::string& path);
  static std::unique_ptr<NSFileHandle> fileHandleForUpdatingAtPath(const std::string& path);
  ~NSFileHandle();
  NSFileHandle(const NSFileHandle&) = delete;
  NSFileHandle& operator=(const NSFileHandle&) = delete;

  bool seekToFileOffset(uint64_t offset);
  uint64_t offsetInFile() const;
  uint64_t seekToEndOfFile();
  // Up to `length` bytes from the offset; nullopt on a read error.
  std::optional<std::vector<uint8_t>> readDataOfLength(uint64_t length);
  std::optional<std::vector<uint8_t>> readDataToEndOfFile();
  // Reads up to `capacity` bytes from the offset into `buffer`, fewer only at the end of the
  // file; the count read (0 at the end), or nullopt on a read error.
  std::optional<size_t> readIntoBuffer(uint8_t* buffer, size_t capacity);
  bool writeData(const std::vector<uint8_t>& data);
  // Cuts or extends (with zeros) the file to `offset` and moves there.
  bool truncateFileAtOffset(uint64_t offset);
  bool synchronizeFile();
  void closeFile();

 private:
  explicit NSFileHandle(int fd) : fd_(fd) {}
  static std::unique_ptr<NSFileHandle> open(const std::string& path, int flags);
  int fd_ = -1;
};
