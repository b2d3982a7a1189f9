/*
 * Lets every call pass until a main thread is bound, without asking the scheduler; the flag is
 * atomic because checks may run on any thread.
 */
#include "platform/foundation/MainThreadCheck.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/TaskScheduler.h"

namespace {
std::atomic<bool> mainThreadBound{false};
}  // namespace

void vexoNoteMainThreadBound() { mainThreadBound = true; }

void vexoCheckMainThread(const char* function) {
  if (!mainThreadBound || TaskScheduler::shared().isMainThread()) return;
  std::fprintf(stderr, "*** %s is main thread only and was called from another thread\n", function);
  std::abort();
}
