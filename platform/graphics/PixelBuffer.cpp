#include "platform/graphics/PixelBuffer.h"

#include <sys/mman.h>

namespace {
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// Below this the allocator's own pages serve as well.
constexpr size_t kHugeEnough = 4 * kHugePage;
}  // namespace

std::vector<uint8_t> reservedPixelBuffer(size_t bytes) {
  std::vector<uint8_t> out;
  out.reserve(bytes);  // allocated, not yet touched
  if (bytes >= kHugeEnough) {
    const auto start = reinterpret_cast<uintptr_t>(out.data());
    const uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1), end = (start + bytes) & ~(kHugePage - 1);
    // Advice only: without huge pages the buffer is the same, just slower to fill.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
  return out;
}

std::vector<uint8_t> newPixelBuffer(size_t bytes) {
  auto out = reservedPixelBuffer(bytes);
  out.resize(bytes);
  return out;
}
