#include "platform/media/MediaMemory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

namespace {
constexpr int kKeptFreedHeap = 256 * 1024 * 1024;
constexpr int kReturnedAtOnce = 128 * 1024;  // the C library's own default

// Teardowns running at once share the lowered threshold: the last to end restores it.
std::mutex teardownMutex;
int teardowns = 0;

// Large blocks (the encoder's, big pictures) ask for huge pages, and the heap keeps that advice
// after they are freed: the next export's small blocks there would each fault in 2 MiB. Blocks
// that still want huge pages ask again when they are made.
void forgetHugePageAdvice() {
  uintptr_t low = UINTPTR_MAX, high = 0;  // the heap's pieces, split by advice, lie end to end
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.size() < 6 || line.compare(line.size() - 6, 6, "[heap]") != 0) continue;
    uintptr_t begin = 0, end = 0;
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &begin, &end) != 2) continue;
    low = std::min(low, begin), high = std::max(high, end);
  }
  if (high > low) ::madvise(reinterpret_cast<void*>(low), high - low, MADV_NOHUGEPAGE);
}
}  // namespace

void MediaMemoryKeepFreedFrames() {
  // One heap for all threads: a pool thread's own arena kept what its blocks freed, and its
  // huge-page advice, out of reach of the release, under the next export's peak.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);  // the largest the C library allows
  mallopt(M_TRIM_THRESHOLD, kKeptFreedHeap);
}

void MediaMemoryReleaseFreedFrames() {
  malloc_trim(0);
  forgetHugePageAdvice();
}

void MediaMemoryReleaseFreedFrames(const std::function<void()>& teardown) {
  {
    std::lock_guard lock(teardownMutex);
    if (teardowns++ == 0) mallopt(M_TRIM_THRESHOLD, kReturnedAtOnce);
  }
  if (teardown) teardown();
  {
    std::lock_guard lock(teardownMutex);
    if (--teardowns == 0) mallopt(M_TRIM_THRESHOLD, kKeptFreedHeap);
  }
  MediaMemoryReleaseFreedFrames();
}
