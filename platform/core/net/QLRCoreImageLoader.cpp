/*
 * Keeps one process-wide image loader and forwards each request to it.
 */
#include "platform/core/net/QLRCoreImageLoader.h"

#include <mutex>

namespace {
std::mutex mutex;
QLRCoreImageLoader::Loader installed;  // guarded by mutex
}  // namespace

void QLRCoreImageLoader::setLoader(Loader loader) {
  std::lock_guard lock(mutex);
  installed = std::move(loader);
}

void QLRCoreImageLoader::loadImage(const std::string& url, Completion completion) {
  Loader loader;
  {
    // Copied under the lock but called outside it, so a loader may call back into this class
    // without deadlock.
    std::lock_guard lock(mutex);
    loader = installed;
  }
  if (!loader) return completion(std::nullopt, "no image loader");
  loader(url, std::move(completion));
}
