#include "platform/media/MediaMemory.h"

#include <malloc.h>

#include <mutex>

namespace {
constexpr int kKeptFreedHeap = 256 * 1024 * 1024;
constexpr int kReturnedAtOnce = 128 * 1024;  // the C library's own default

// Teardowns running at once share the lowered threshold: the last to end restores it.
std::mutex teardownMutex;
int teardowns = 0;
}  // namespace

void MediaMemoryKeepFreedFrames() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);  // the largest the C library allows
  mallopt(M_TRIM_THRESHOLD, kKeptFreedHeap);
}

void MediaMemoryReleaseFreedFrames() { malloc_trim(0); }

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
