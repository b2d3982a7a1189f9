/*
 * Wraps one file descriptor whose own offset is the handle's position, so reads, writes and seeks
 * continue from each other. The three factories differ only in the access flags they pass to open.
 * Larger reads are built from readIntoBuffer, which hides short and interrupted system reads. A
 * closed handle has fd_ at -1, and the operations then report failure or offset 0 without a system
 * call.
 */
#include "platform/foundation/NSFileHandle.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "platform/foundation/FileUtil.h"

std::unique_ptr<NSFileHandle> NSFileHandle::open(const std::string& path, int flags) {
  auto opened = openRegularFile(path, flags);
  if (!opened) return nullptr;
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<NSFileHandle>(new NSFileHandle(opened.value()));
}

std::unique_ptr<NSFileHandle> NSFileHandle::fileHandleForReadingAtPath(const std::string& path) {
  return open(path, O_RDONLY);
}
std::unique_ptr<NSFileHandle> NSFileHandle::fileHandleForWritingAtPath(const std::string& path) {
  return open(path, O_WRONLY);
}
std::unique_ptr<NSFileHandle> NSFileHandle::fileHandleForUpdatingAtPath(const std::string& path) {
  return open(path, O_RDWR);
}

NSFileHandle::~NSFileHandle() { closeFile(); }

bool NSFileHandle::seekToFileOffset(uint64_t offset) {
  return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

uint64_t NSFileHandle::offsetInFile() const {
  off_t at = fd_ >= 0 ? ::lseek(fd_, 0, SEEK_CUR) : -1;
  // A closed handle or a failed seek gives 0, the same answer as the start of the file.
  return at < 0 ? 0 : static_cast<uint64_t>(at);
}

uint64_t NSFileHandle::seekToEndOfFile() {
  off_t at = fd_ >= 0 ? ::lseek(fd_, 0, SEEK_END) : -1;
  return at < 0 ? 0 : static_cast<uint64_t>(at);
}

std::optional<std::vector<uint8_t>> NSFileHandle::readDataOfLength(uint64_t length) {
  if (fd_ < 0) return std::nullopt;
  std::vector<uint8_t> out;
  // Grows with what is actually read, so a huge length asked for allocates nothing.
  while (out.size() < length) {
    // At most 64 KiB are asked for at a time: a length of 100000 takes 65536 and then 34464.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(64 * 1024, length - out.size()));
    const size_t before = out.size();
    out.resize(before + want);
    auto got = readIntoBuffer(out.data() + before, want);
    // An error gives up the bytes already gathered, though the file offset has moved past them.
    if (!got) return std::nullopt;
    out.resize(before + *got);
    if (*got < want) break;  // the end of the file
  }
  return out;
}

std::optional<size_t> NSFileHandle::readIntoBuffer(uint8_t* buffer, size_t capacity) {
  if (fd_ < 0) return std::nullopt;
  size_t done = 0;
  while (done < capacity) {
    ssize_t got = ::read(fd_, buffer + done, capacity - done);
    if (got < 0) {
      // A signal interrupted the call before any byte was read, so it is simply tried again.
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

std::optional<std::vector<uint8_t>> NSFileHandle::readDataToEndOfFile() { return readDataOfLength(UINT64_MAX); }

bool NSFileHandle::writeData(const std::vector<uint8_t>& data) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t put = ::write(fd_, data.data() + done, data.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the data, so the rest goes out in the next round. After a
    // failure the part already written stays in the file.
    done += static_cast<size_t>(put);
  }
  return true;
}

bool NSFileHandle::truncateFileAtOffset(uint64_t offset) {
  if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(offset)) != 0) return false;
  // ftruncate leaves the offset where it was, so the move has to be made separately.
  return seekToFileOffset(offset);
}

bool NSFileHandle::synchronizeFile() { return fd_ >= 0 && ::fsync(fd_) == 0; }

void NSFileHandle::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  // Marks the handle closed, so a second call or the destructor does not close a descriptor number
  // the system may have given to another file.
  fd_ = -1;
}
