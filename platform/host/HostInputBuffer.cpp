/*
 * Serves a standard input stream from one reusable block. The stream takes characters from the
 * block and calls underflow when it runs out, which refills it with a single read. A negative
 * descriptor acts as an input already at its end.
 */
#include "platform/host/HostInputBuffer.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace {
constexpr size_t kBlock = 64 * 1024;
}  // namespace

HostInputBuffer::HostInputBuffer(int fd) : fd_(fd), block_(kBlock) { setg(block_.data(), block_.data(), block_.data()); }

HostInputBuffer::~HostInputBuffer() {
  if (fd_ > STDIN_FILENO) ::close(fd_);
}

bool HostInputBuffer::inputWaiting() const {
  if (std::memchr(gptr(), '\n', static_cast<size_t>(egptr() - gptr()))) return true;
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  // The end of the input or an error counts too: reading it does not wait.
  return ::poll(&p, 1, 0) > 0;
}

HostInputBuffer::int_type HostInputBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (fd_ < 0) return traits_type::eof();
  for (;;) {
    const ssize_t got = ::read(fd_, block_.data(), block_.size());
    // A signal that interrupts the read is not the end of the input, so it is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return traits_type::eof();
    setg(block_.data(), block_.data(), block_.data() + got);
    return traits_type::to_int_type(*gptr());
  }
}
