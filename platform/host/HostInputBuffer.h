#pragma once
// The host's input: a stream buffer over a file descriptor, read in large blocks, so a
// line costs no system call of its own; each read returns what is there, so an
// interactive writer is answered line by line. Main thread only; owns the descriptor.
#include <streambuf>
#include <vector>

class HostInputBuffer : public std::streambuf {
 public:
  // Takes `fd` (closed with the buffer, except standard input).
  explicit HostInputBuffer(int fd);
  ~HostInputBuffer() override;
  HostInputBuffer(const HostInputBuffer&) = delete;
  HostInputBuffer& operator=(const HostInputBuffer&) = delete;

  // Whether a whole line is buffered or more input can be read without waiting.
  bool inputWaiting() const;

 protected:
  int_type underflow() override;

 private:
  const int fd_;
  std::vector<char> block_;
};
