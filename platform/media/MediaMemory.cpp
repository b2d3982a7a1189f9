#include "platform/media/MediaMemory.h"

#include <malloc.h>

void MediaMemoryKeepFreedFrames() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);  // the largest the C library allows
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

void MediaMemoryReleaseFreedFrames() { malloc_trim(0); }
