/*
 * Empties the app's caches and measures the caches folder for a page. Both actions drop a call
 * without arguments, since there is no callback id to answer. clear does its work in place, while
 * calculate measures on a global queue and returns to the main queue to answer.
 */
#include "plugins/core/cache/ZPCache.h"

#include <filesystem>

#include "platform/core/bundle/JLFSUtil.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSHTTPCookieStorage.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/NSURLCache.h"
#include "platform/runtime/ClassTable.h"

const std::string& ZPCache::getCacheFile() {
  if (!cacheFileName_) cacheFileName_ = NSSandbox::library() + "/Caches";
  return *cacheFileName_;
}

void ZPCache::clear(const ZPMethod& command) {
  if (!command.arguments.is_array() || command.arguments.empty()) return;
  // Cookies and cached responses are cleared through their own stores before the folder on disk
  // goes.
  NSHTTPCookieStorage::sharedHTTPCookieStorage().removeAllCookies();
  NSURLCache::sharedURLCache().removeAllCachedResponses();
  std::error_code ec;
  std::filesystem::remove_all(getCacheFile(), ec);
  // remove_all takes the folder itself away too, so it is made again for later writers. Both calls
  // report through ec instead of throwing.
  std::filesystem::create_directories(getCacheFile(), ec);
  toCallback(command.callbackId(), QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, "sucess").toJSONString());
}

void ZPCache::calculate(const ZPMethod& command) {
  if (!command.arguments.is_array() || command.arguments.empty()) return;
  const std::string callbackId = command.callbackId();
  // The path is read here and copied into the block, so the global queue touches no member of the
  // plugin.
  const std::string caches = NSSandbox::caches();
  // The block holds the plugin until the answer is sent.
  DispatchQueue::global()->async([self = selfAs<ZPCache>(), callbackId, caches] {
    int64_t dirs = 0, files = 0;
    const uint64_t size = JLFSUtil::folderSizeAtPath(caches, true, &dirs, &files);
    DispatchQueue::main()->async([self, callbackId, size] {
      // The full size: a cache over 4 GiB must not wrap to a small or negative number.
      self->toCallback(callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK,
                                                                    static_cast<int64_t>(size))
                                       .toJSONString());
    });
  });
}

void registerZPCache(ClassTable& table) {
  table.add<ZPCache>("ZPCache", "ZPPlugin").method("clear:", &ZPCache::clear).method("calculate:", &ZPCache::calculate);
}
