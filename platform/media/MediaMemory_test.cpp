#include "platform/media/MediaMemory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {
// Whether a piece of the heap still carries huge-page advice ("hg" among its flags).
bool heapAdvisesHugePages() {
  std::ifstream smaps("/proc/self/smaps");
  bool inHeap = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t begin, end;
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &begin, &end) == 2)
      inHeap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
    else if (inHeap && line.rfind("VmFlags:", 0) == 0 && (line + " ").find(" hg ") != std::string::npos)
      return true;
  }
  return false;
}
}  // namespace

TEST(MediaMemory, ReleaseTakesBackTheHugePageAdviceOfFreedBlocks) {
  MediaMemoryKeepFreedFrames();  // blocks of this size come from the heap
  constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
  void* block = std::malloc(8 * kHugePage);
  void* above = std::malloc(kHugePage);  // keeps the block off the heap's top, which a trim gives back whole
  ASSERT_TRUE(block && above);
  static_cast<volatile char*>(above)[0] = 1;  // in use, so the compiler keeps it
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
  const bool advisable = ::madvise(reinterpret_cast<void*>(aligned), 4 * kHugePage, MADV_HUGEPAGE) == 0;
  std::memset(block, 1, 8 * kHugePage);  // filled as a picture is
  const bool advised = advisable && heapAdvisesHugePages();
  std::free(block);
  if (!advised) {
    std::free(above);
    GTEST_SKIP() << "no huge pages on this heap (a sanitizer's allocator, or none in the kernel)";
  }
  MediaMemoryReleaseFreedFrames();
  EXPECT_FALSE(heapAdvisesHugePages());
  std::free(above);
}
